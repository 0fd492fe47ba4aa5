// The node type set editor as the inspector drives it: objects holding a
// set, the value cell, the chooser filled and read back, serialised values.
#include "thinclient/core/pe_metadata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "support/assert_text.h"
#include "thinclient/core/choose_value_services.h"
#include "thinclient/core/mtd_node_types.h"

namespace {

using core::PENodeTypeSet;
using Set = PENodeTypeSet::Class;

// An inspected object with a node type set property.
class Owner : public oi::Inspectable {
public:
    Set types;
    int writes = 0;
};

Set setOf(std::initializer_list<int> codes)
{
    Set s;
    for (int c : codes)
        s.pushBack(c);
    return s;
}

std::vector<int> codesOf(const Set& s)
{
    return std::vector<int>(s.begin(), s.end());
}

std::vector<int> availableCodes()
{
    adt::Array<const core::NodeTypeDescriptor*, true> available;
    core::NodeTypeList::getAvailableNodeTypes(available);
    std::vector<int> codes;
    for (const core::NodeTypeDescriptor* d : available)
        codes.push_back(d->id);
    return codes;
}

Set setOfAll()
{
    Set s;
    for (int c : availableCodes())
        s.pushBack(c);
    return s;
}

struct Drawn {
    std::string what;
    int a, b, c;
    bool operator==(const Drawn&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Drawn& d)
{
    return out << "{" << d.what << " " << d.a << " " << d.b << " " << d.c << "}";
}

std::vector<Drawn> drawn;

void recordText(const PO::Styles&, const adt::LongString& text, int x, int y, int, int)
{
    drawn.push_back(Drawn{std::string("text ") + text.c_str(), x, y, 0});
}

void recordImage(int32_t imageId, int sizeClass, int x, int y)
{
    drawn.push_back(Drawn{"image " + std::to_string(imageId) + "/" + std::to_string(sizeClass), x, y, 0});
}

const core::InspectorServices recordingDrawing{recordText, recordImage};

// A chooser that keeps what it was made and filled with, and answers the
// rows ticked in it, as the dialogs' window would after the user's choice.
struct FakeChooser {
    std::string title;
    int width, height;
    unsigned style;
    adt::Array<gui::ChooseValue, false> rows;
};

int choosersAlive = 0;

FakeChooser* fake(gui::ChooseValueWindow* window)
{
    return reinterpret_cast<FakeChooser*>(window);
}

const core::ChooseValueServices fakeChooser{
    .newWindow = [](const adt::LongString& title, int w, int h, unsigned style) {
        ++choosersAlive;
        return reinterpret_cast<gui::ChooseValueWindow*>(new FakeChooser{title.c_str(), w, h, style, {}});
    },
    .deleteWindow =
        [](gui::ChooseValueWindow* window) {
            --choosersAlive;
            delete fake(window);
        },
    .setValues = [](gui::ChooseValueWindow* window, adt::Array<gui::ChooseValue, false> values,
                    bool) { fake(window)->rows = std::move(values); },
    .getSelected =
        [](gui::ChooseValueWindow* window, adt::HashTable<core::DoubleTraits, 4>& ids, bool) {
            ids.Clear();
            for (const gui::ChooseValue& row : fake(window)->rows)
                if (row.ticked)
                    ids.Insert(row.id);
        },
};

class NodeTypeSetEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drawn.clear();
        previousDrawing = core::installInspectorServices(&recordingDrawing);
        core::installChooseValueServices(&fakeChooser);
        editor = std::make_unique<PENodeTypeSet>([](oi::Inspectable* o) { return static_cast<Owner*>(o)->types; },
                                                 [](oi::Inspectable* o, Set s) {
                                                     auto* owner = static_cast<Owner*>(o);
                                                     owner->types = std::move(s);
                                                     ++owner->writes;
                                                 });
    }
    void TearDown() override
    {
        // The editor's chooser goes back to the dialogs that made it.
        editor.reset();
        EXPECT_EQ(choosersAlive, 0);
        core::installChooseValueServices(nullptr);
        core::installInspectorServices(previousDrawing);
    }

    void inspect(std::initializer_list<Owner*> owners, unsigned flags = 0)
    {
        adt::Array<oi::Inspectable*, true> objects;
        for (Owner* o : owners)
            objects.pushBack(o);
        editor->update(objects, nullptr, flags);
    }

    // Ticks exactly the rows whose codes are given, as the user would.
    void choose(gui::ChooseValueWindow* window, const std::vector<int>& codes)
    {
        for (gui::ChooseValue& row : fake(window)->rows) {
            row.ticked = false;
            for (int c : codes)
                row.ticked = row.ticked || row.id == c;
        }
    }

    const core::InspectorServices* previousDrawing = nullptr;
    std::unique_ptr<PENodeTypeSet> editor;
};

TEST_F(NodeTypeSetEditorTest, AnEmptySetShowsAllAndOpensWithEveryRowTicked)
{
    EXPECT_STREQ(PENodeTypeSet::propertyType, "core::PENodeTypes");
    Owner owner;
    inspect({&owner});
    EXPECT_STREQ(editor->valueText().c_str(), "Все");
    EXPECT_TRUE(editor->showsAllTypes());
    EXPECT_EQ(editor->clickEditKind(), 1);
    EXPECT_FALSE(editor->readOnly());

    gui::ChooseValueWindow* window = editor->editWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(fake(window)->title, "Выбор набора типов узлов");
    EXPECT_EQ(fake(window)->width, 250);
    EXPECT_EQ(fake(window)->height, 400);
    EXPECT_EQ(fake(window)->style, 56u);
    const auto& rows = fake(window)->rows;
    const std::vector<int> available = availableCodes();
    ASSERT_EQ(rows.count(), available.size());
    for (size_t i = 0; i < rows.count(); ++i) {
        EXPECT_TRUE(rows[i].ticked);
        EXPECT_EQ(rows[i].id, available[i]);
    }
    // The first available type is the form, with its caption and image.
    EXPECT_STREQ(rows[0].caption.c_str(), "Форма");
    EXPECT_EQ(rows[0].id, 11);
    EXPECT_EQ(rows[0].image, 4);
    // The window is made once and refilled.
    EXPECT_EQ(editor->editWindow(), window);

    editor->drawValue(PO::Styles{}, 10, 20, 200, 24);
    EXPECT_EQ(drawn, (std::vector<Drawn>{{"text Все", 10, 20, 0}}));
}

TEST_F(NodeTypeSetEditorTest, WithoutTheDialogsNothingOpensAndNothingIsWritten)
{
    core::installChooseValueServices(nullptr);
    Owner owner;
    owner.types = setOf({15});
    inspect({&owner});
    EXPECT_EQ(editor->editWindow(), nullptr);
    editor->modalEdit();
    EXPECT_EQ(owner.writes, 0);
    EXPECT_EQ(editor->modifyCount(), 0);
}

TEST_F(NodeTypeSetEditorTest, AFullSetAlsoShowsAll)
{
    Owner owner;
    owner.types = setOfAll();
    inspect({&owner});
    EXPECT_STREQ(editor->valueText().c_str(), "Все");
    EXPECT_TRUE(editor->showsAllTypes());
}

TEST_F(NodeTypeSetEditorTest, SeveralObjectsMakeTheEditorReadOnlyWithoutAButton)
{
    Owner a, b;
    a.types = setOf({11});
    inspect({&a, &b});
    EXPECT_TRUE(editor->readOnly());
    EXPECT_EQ(editor->clickEditKind(), 0);
    EXPECT_STREQ(editor->valueText().c_str(), "");
    editor->drawValue(PO::Styles{}, 0, 0, 200, 24);
    EXPECT_TRUE(drawn.empty());

    // Read-only editors ignore what would write.
    adt::MemoryBuffer in;
    const int code = 15;
    in.Append(&code, sizeof code);
    editor->deserializeValue(in);
    EXPECT_EQ(a.writes + b.writes, 0);
    EXPECT_EQ(editor->modifyCount(), 0);
}

TEST_F(NodeTypeSetEditorTest, ChosenTypesAreWrittenInTableOrderUnlessUnchanged)
{
    Owner owner;
    owner.types = setOf({15, 11});
    inspect({&owner});
    EXPECT_FALSE(editor->showsAllTypes());
    EXPECT_STREQ(editor->valueText().c_str(), "");

    gui::ChooseValueWindow* window = editor->editWindow();
    const auto& rows = fake(window)->rows;
    int ticked = 0;
    for (const gui::ChooseValue& row : rows)
        ticked += row.ticked;
    EXPECT_EQ(ticked, 2);

    // The same two types: the set read back is in table order, (11, 15),
    // which differs from the stored (15, 11) and so is written.
    editor->modalEdit();
    EXPECT_EQ(owner.writes, 1);
    EXPECT_EQ(codesOf(owner.types), (std::vector<int>{11, 15}));
    EXPECT_EQ(editor->modifyCount(), 1);
    EXPECT_TRUE(editor->modified());

    // Once in table order, choosing exactly that changes nothing.
    inspect({&owner});
    editor->editWindow();
    editor->modalEdit();
    EXPECT_EQ(owner.writes, 1);

    // A different set of the same size is applied.
    inspect({&owner});
    window = editor->editWindow();
    choose(window, {24, 47});
    editor->modalEdit();
    EXPECT_EQ(owner.writes, 2);
    EXPECT_EQ(codesOf(owner.types), (std::vector<int>{24, 47}));
}

TEST_F(NodeTypeSetEditorTest, WithoutASetterTheEditorIsReadOnly)
{
    PENodeTypeSet readOnly([](oi::Inspectable* o) { return static_cast<Owner*>(o)->types; }, nullptr);
    Owner owner;
    owner.types = setOf({11});
    adt::Array<oi::Inspectable*, true> objects;
    objects.pushBack(&owner);
    readOnly.update(objects, nullptr, 0);
    EXPECT_TRUE(readOnly.readOnly());
    readOnly.editWindow();
    readOnly.modalEdit();
    EXPECT_EQ(codesOf(owner.types), std::vector<int>{11});

    // Unless the inspector says the property is writable anyway.
    readOnly.update(objects, nullptr, oi::PropertyEditor::WRITABLE_WITHOUT_SETTER);
    EXPECT_FALSE(readOnly.readOnly());
}

TEST_F(NodeTypeSetEditorTest, IconsFillTheCellUntilItIsFull)
{
    Owner owner;
    // 9999 is no node type: skipped without taking room.
    owner.types = setOf({11, 9999, 15, 24, 47});
    inspect({&owner});
    PO::Styles styles;
    styles.imageSizeClass = 1; // 24 pixels
    // Room for 11, 15 and 24: after three icons 1 pixel is left.
    editor->drawValue(styles, 100, 10, 73, 40);
    EXPECT_EQ(drawn, (std::vector<Drawn>{{"image 4/1", 100, 18, 0},
                                         {"image 9/1", 124, 18, 0},
                                         {"image 22/1", 148, 18, 0}}));

    drawn.clear();
    owner.types = setOf({9998, 9999});
    inspect({&owner});
    editor->drawValue(styles, 0, 0, 200, 24);
    EXPECT_TRUE(drawn.empty());

    // A size class outside the table draws icons of no size at one place.
    drawn.clear();
    owner.types = setOf({11, 15});
    inspect({&owner});
    styles.imageSizeClass = 9;
    editor->drawValue(styles, 5, 0, 200, 24);
    EXPECT_EQ(drawn, (std::vector<Drawn>{{"image 4/9", 5, 12, 0}, {"image 9/9", 5, 12, 0}}));
}

TEST_F(NodeTypeSetEditorTest, SerialisedValuesAreConsecutiveInts)
{
    Owner owner;
    owner.types = setOf({11, 15});
    inspect({&owner});
    adt::MemoryBuffer out;
    editor->serializeValue(out);
    const uint8_t expected[] = {11, 0, 0, 0, 15, 0, 0, 0};
    ASSERT_EQ(out.Size(), sizeof expected);
    EXPECT_EQ(std::memcmp(out.Data(), expected, sizeof expected), 0);

    Owner other;
    inspect({&other});
    adt::MemoryBuffer empty;
    editor->serializeValue(empty);
    EXPECT_EQ(empty.Size(), 0u);

    const uint8_t bytes[] = {24, 0, 0, 0, 47, 0, 0, 0, 12, 0, 0, 0};
    adt::MemoryBuffer in;
    in.Append(bytes, sizeof bytes);
    editor->deserializeValue(in);
    EXPECT_EQ(codesOf(other.types), (std::vector<int>{24, 47, 12}));
    EXPECT_EQ(editor->modifyCount(), 1);
}

TEST_F(NodeTypeSetEditorTest, BrokenSerialisedValuesFailTheirChecks)
{
    Owner owner;
    inspect({&owner});
    const uint8_t torn[] = {11, 0, 0, 0, 15};
    adt::MemoryBuffer in;
    in.Append(torn, sizeof torn);
    EXPECT_EQ(vuro_test::assertText([&] { editor->deserializeValue(in); }),
              "ASSERT: in.Size() % sizeof(int) == 0");
    EXPECT_EQ(owner.writes, 0);

    inspect({});
    adt::MemoryBuffer out;
    EXPECT_EQ(vuro_test::assertText([&] { editor->serializeValue(out); }), "ASSERT: validIndex(index)");
}

TEST_F(NodeTypeSetEditorTest, ClearValueResetsAnObjectNotInItsInitialState)
{
    oi::PropertyDescription property{[](oi::Inspectable* o) { return static_cast<Owner*>(o)->types.count() == 0; },
                                     [](oi::Inspectable* o) { static_cast<Owner*>(o)->types.clear(); }};
    Owner a;
    a.types = setOf({11});
    adt::Array<oi::Inspectable*, true> objects;
    objects.pushBack(&a);
    editor->update(objects, &property, oi::PropertyEditor::CLEAR_NOTIFIES);
    editor->clearValue();
    EXPECT_EQ(a.types.count(), 0u);
    EXPECT_EQ(editor->modifyCount(), 1);
    EXPECT_TRUE(editor->modified());

    // Already initial: the change is begun but nothing is modified.
    PENodeTypeSet second([](oi::Inspectable* o) { return static_cast<Owner*>(o)->types; },
                         [](oi::Inspectable*, Set) {});
    second.update(objects, &property, oi::PropertyEditor::CLEAR_NOTIFIES);
    second.clearValue();
    EXPECT_EQ(second.modifyCount(), 1);
    EXPECT_FALSE(second.modified());

    // Several objects make the editor read-only: nothing is cleared.
    Owner b, c;
    b.types = setOf({15});
    objects.clear();
    objects.pushBack(&b);
    objects.pushBack(&c);
    second.update(objects, &property, oi::PropertyEditor::CLEAR_NOTIFIES);
    second.clearValue();
    EXPECT_EQ(b.types.count(), 1u);
}

TEST(NodeTypeSetTest, AllTypesByCountOrExactly)
{
    const Set all = setOfAll();
    ASSERT_GT(all.count(), 2u);
    // Every type but the last, with the first twice: the count matches.
    Set duplicated;
    duplicated.pushBack(all[0]);
    for (size_t i = 0; i + 1 < all.count(); ++i)
        duplicated.pushBack(all[i]);
    const struct {
        const char* name;
        Set types;
        bool byCount, exact;
    } cases[] = {
        {"empty", Set(), true, true},
        {"all", setOfAll(), true, true},
        {"one", setOf({11}), false, false},
        {"duplicates, one missing", Set(duplicated), true, false},
        {"none available", setOf({9998, 9999}), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PENodeTypeSet::isAllNodeTypes(c.types, false), c.byCount);
        EXPECT_EQ(PENodeTypeSet::isAllNodeTypes(c.types, true), c.exact);
    }
}

} // namespace
