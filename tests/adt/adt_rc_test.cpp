#include "adt/adt_rc.h"

#include <gtest/gtest.h>

#include "support/assert_text.h"

#include <string>
#include <thread>
#include <vector>

#include "adt/adt_exception.h"

namespace adt {

struct RcObjectTestPeer {
    static int count(const RcObject* o) { return o->_refCount.load(); }
};

} // namespace adt

namespace {

using adt::RcObjectTestPeer;

int countOf(const adt::RcObject* o)
{
    return RcObjectTestPeer::count(o);
}

// Counts the living probes and the dispose calls.
struct Probe : adt::RcObject {
    static int alive;
    int disposed = 0;
    int value;
    explicit Probe(int v = 0) : value(v) { ++alive; }
    ~Probe() override { --alive; }
    void dispose() override { ++disposed; }
};
int Probe::alive = 0;

struct DerivedProbe : Probe {
    explicit DerivedProbe(int v = 0) : Probe(v) {}
};

struct OtherProbe : adt::RcObject {};

// RcObject as a secondary base: the count is not at the start of the object.
struct FirstBase {
    virtual ~FirstBase() = default;
    long padding[3] = {1, 2, 3};
};

struct Mixed : FirstBase, adt::RcObject {
    static int destroyed;
    std::string text = "mixed";
    ~Mixed() override { ++destroyed; }
};
int Mixed::destroyed = 0;

using vuro_test::assertText;

class RcTest : public ::testing::Test {
protected:
    void SetUp() override { Probe::alive = 0; }
    void TearDown() override { EXPECT_EQ(0, Probe::alive) << "leaked or deleted twice"; }
};

static_assert(sizeof(adt::SharedPtr<Probe>) == sizeof(void*));
static_assert(sizeof(adt::OwnedPtr<Probe>) == sizeof(void*));
static_assert(sizeof(adt::UniquePtr<std::string>) == sizeof(void*));
static_assert(sizeof(adt::AutoPtr<std::string>) == sizeof(void*));

// ---------------------------------------------------------------- SharedPtr

TEST_F(RcTest, SharedPtrCountsReferences)
{
    Probe* raw = new Probe(1);
    EXPECT_EQ(0, countOf(raw));
    {
        adt::SharedPtr<Probe> a(raw);
        EXPECT_EQ(1, countOf(raw));
        adt::SharedPtr<Probe> b(a);
        EXPECT_EQ(2, countOf(raw));
        adt::SharedPtr<Probe> c(std::move(b));
        EXPECT_EQ(nullptr, b.get());
        EXPECT_FALSE(b);
        EXPECT_EQ(2, countOf(raw));
        adt::SharedPtr<Probe> d;
        d = c;
        EXPECT_EQ(3, countOf(raw));
        d = std::move(c);
        EXPECT_EQ(2, countOf(raw));
        EXPECT_EQ(nullptr, c.get());
        EXPECT_EQ(1, Probe::alive);
        EXPECT_EQ(1, a->value);
        EXPECT_EQ(1, (*a).value);
    }
    EXPECT_EQ(0, Probe::alive);
}

TEST_F(RcTest, MakeSharedStartsAtOne)
{
    adt::SharedPtr<Probe> p = adt::makeShared<Probe>(7);
    EXPECT_EQ(1, countOf(p.get()));
    EXPECT_EQ(7, p->value);
    EXPECT_TRUE(p);
    p = nullptr;
    EXPECT_EQ(0, Probe::alive);
    EXPECT_FALSE(p);
}

TEST_F(RcTest, SelfAssignmentKeepsObject)
{
    adt::SharedPtr<Probe> p = adt::makeShared<Probe>();
    adt::SharedPtr<Probe>& alias = p;
    p = alias;
    EXPECT_EQ(1, countOf(p.get()));
    p = p.get();
    EXPECT_EQ(1, countOf(p.get()));
    p = std::move(alias);
    EXPECT_EQ(1, countOf(p.get()));
    EXPECT_EQ(1, Probe::alive);
}

struct Node : adt::RcObject {
    static int alive;
    adt::SharedPtr<Node> next;
    Node() { ++alive; }
    ~Node() override { --alive; }
};
int Node::alive = 0;

TEST_F(RcTest, AssigningObjectKeptAliveOnlyByOldValue)
{
    Node::alive = 0;
    adt::SharedPtr<Node> head = adt::makeShared<Node>();
    head->next = adt::makeShared<Node>();
    Node* second = head->next.get();
    EXPECT_EQ(1, countOf(second));
    head = head->next;
    EXPECT_EQ(second, head.get());
    EXPECT_EQ(1, countOf(second));
    EXPECT_EQ(1, Node::alive);

    head->next = adt::makeShared<Node>();
    Node* third = head->next.get();
    head = head->next.get();
    EXPECT_EQ(third, head.get());
    EXPECT_EQ(1, countOf(third));
    head = nullptr;
    EXPECT_EQ(0, Node::alive);
}

TEST_F(RcTest, UpcastKeepsCount)
{
    adt::SharedPtr<DerivedProbe> derived = adt::makeShared<DerivedProbe>(3);
    adt::SharedPtr<Probe> base(derived);
    EXPECT_EQ(2, countOf(derived.get()));
    adt::SharedPtr<Probe> moved(std::move(derived));
    EXPECT_EQ(2, countOf(base.get()));
    EXPECT_EQ(nullptr, derived.get());
}

TEST_F(RcTest, CastFromByReference)
{
    adt::SharedPtr<Probe> source = adt::makeShared<DerivedProbe>(5);
    adt::SharedPtr<DerivedProbe> target;
    EXPECT_TRUE(target.castFrom(source));
    EXPECT_EQ(source.get(), target.get());
    EXPECT_EQ(2, countOf(source.get()));
    EXPECT_EQ(5, target->value);

    // To a type the object does not have: the target lets go of what it held.
    adt::SharedPtr<Probe> plain = adt::makeShared<Probe>();
    adt::SharedPtr<DerivedProbe> held = adt::makeShared<DerivedProbe>();
    EXPECT_EQ(3, Probe::alive);
    EXPECT_FALSE(held.castFrom(plain));
    EXPECT_EQ(nullptr, held.get());
    EXPECT_EQ(2, Probe::alive);
    EXPECT_EQ(1, countOf(plain.get()));

    // From an empty source: the target ends up empty.
    adt::SharedPtr<Probe> empty;
    EXPECT_FALSE(target.castFrom(empty));
    EXPECT_EQ(nullptr, target.get());
    EXPECT_EQ(1, countOf(source.get()));

    adt::SharedPtr<OtherProbe> other = adt::makeShared<OtherProbe>();
    adt::SharedPtr<Probe> probe;
    EXPECT_FALSE(probe.castFrom(other));
    EXPECT_EQ(1, countOf(other.get()));
}

TEST_F(RcTest, CastFromByMove)
{
    adt::SharedPtr<Probe> source = adt::makeShared<DerivedProbe>(6);
    Probe* object = source.get();
    adt::SharedPtr<DerivedProbe> target = adt::makeShared<DerivedProbe>(1);
    EXPECT_EQ(2, Probe::alive);
    EXPECT_TRUE(target.castFrom(std::move(source)));
    EXPECT_EQ(nullptr, source.get());
    EXPECT_EQ(object, target.get());
    EXPECT_EQ(1, countOf(object));
    EXPECT_EQ(1, Probe::alive);

    // Failures change neither pointer.
    adt::SharedPtr<Probe> plain = adt::makeShared<Probe>(2);
    EXPECT_FALSE(target.castFrom(std::move(plain)));
    EXPECT_NE(nullptr, plain.get());
    EXPECT_EQ(object, target.get());
    EXPECT_EQ(1, countOf(plain.get()));
    adt::SharedPtr<Probe> empty;
    EXPECT_FALSE(target.castFrom(std::move(empty)));
    EXPECT_EQ(object, target.get());

    // Onto itself.
    EXPECT_TRUE(target.castFrom(std::move(target)));
    EXPECT_EQ(object, target.get());
    EXPECT_EQ(1, countOf(object));
}

TEST_F(RcTest, EmptyPointersFailOnDereference)
{
    adt::SharedPtr<Probe> shared;
    const adt::SharedPtr<Probe>& constShared = shared;
    EXPECT_EQ("ASSERT: _ptr", assertText([&] { (void)shared->value; }));
    EXPECT_EQ("ASSERT: _ptr", assertText([&] { (void)constShared->value; }));
    EXPECT_EQ("ASSERT: _ptr", assertText([&] { (void)(*shared).value; }));

    adt::OwnedPtr<Probe> owned;
    const adt::OwnedPtr<Probe>& constOwned = owned;
    EXPECT_EQ("ASSERT: _ptr", assertText([&] { (void)owned->value; }));
    EXPECT_EQ("ASSERT: _ptr", assertText([&] { (void)constOwned->value; }));
    EXPECT_EQ("ASSERT: _ptr", assertText([&] { (void)(*owned).value; }));

    adt::UniquePtr<std::string> unique;
    const adt::UniquePtr<std::string>& constUnique = unique;
    EXPECT_EQ("ASSERT: _ptr", assertText([&] { (void)unique->size(); }));
    EXPECT_EQ("ASSERT: _ptr", assertText([&] { (void)constUnique->size(); }));
    EXPECT_EQ("ASSERT: _ptr", assertText([&] { (void)(*unique).size(); }));
    EXPECT_EQ("ASSERT: _ptr", assertText([&] { (void)(*constUnique).size(); }));

    adt::AutoPtr<std::string> autoPtr;
    const adt::AutoPtr<std::string>& constAuto = autoPtr;
    EXPECT_EQ("ASSERT: m_ptr", assertText([&] { (void)autoPtr->size(); }));
    EXPECT_EQ("ASSERT: m_ptr", assertText([&] { (void)constAuto->size(); }));
    EXPECT_EQ("ASSERT: m_ptr", assertText([&] { (void)(*constAuto).size(); }));
}

TEST_F(RcTest, MakeSharedFromThis)
{
    adt::SharedPtr<Probe> first = adt::makeShared<Probe>(4);
    adt::SharedPtr<Probe> again = adt::RcObject::makeSharedFromThis(first.get());
    EXPECT_EQ(first.get(), again.get());
    EXPECT_EQ(2, countOf(first.get()));
    EXPECT_EQ("ASSERT: t != nullptr",
              assertText([] { adt::RcObject::makeSharedFromThis(static_cast<Probe*>(nullptr)); }));
}

TEST_F(RcTest, SecondaryBaseDeletesWholeObject)
{
    Mixed::destroyed = 0;
    Mixed* raw = new Mixed;
    adt::RcObject* counted = raw;
    EXPECT_NE(static_cast<void*>(raw), static_cast<void*>(counted));
    {
        adt::SharedPtr<Mixed> a(raw);
        adt::SharedPtr<Mixed> b(a);
        EXPECT_EQ(2, countOf(raw));
        EXPECT_EQ("mixed", b->text);
        EXPECT_EQ(2, b->padding[1]);
    }
    EXPECT_EQ(1, Mixed::destroyed);

    adt::OwnedPtr<Mixed> owner = adt::makeOwned<Mixed>();
    owner.free();
    EXPECT_EQ(2, Mixed::destroyed);
}

TEST_F(RcTest, CopiesOnSeveralThreads)
{
    adt::SharedPtr<Probe> shared = adt::makeShared<Probe>();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                adt::SharedPtr<Probe> copy(shared);
                adt::SharedPtr<Probe> another;
                another = copy;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(1, countOf(shared.get()));
    EXPECT_EQ(1, Probe::alive);
}

// ---------------------------------------------------------------- OwnedPtr

TEST_F(RcTest, OwnerFreeDisposesAndSharedHoldersKeepMemory)
{
    adt::OwnedPtr<Probe> owner = adt::makeOwned<Probe>(9);
    Probe* object = owner.get();
    adt::SharedPtr<Probe> first(object);
    adt::SharedPtr<Probe> second(object);
    EXPECT_EQ(3, countOf(object));
    owner.free();
    EXPECT_EQ(nullptr, owner.get());
    EXPECT_EQ(1, object->disposed);
    EXPECT_EQ(2, countOf(object));
    EXPECT_EQ(9, first->value);
    owner.free();
    EXPECT_EQ(1, object->disposed);
    first = nullptr;
    EXPECT_EQ(1, Probe::alive);
    second = nullptr;
    EXPECT_EQ(0, Probe::alive);
}

TEST_F(RcTest, OwnerDestructorDisposes)
{
    adt::SharedPtr<Probe> keeper;
    {
        adt::OwnedPtr<Probe> owner = adt::makeOwned<Probe>();
        keeper = owner.get();
        EXPECT_EQ(0, owner->disposed);
    }
    EXPECT_EQ(1, keeper->disposed);
    EXPECT_EQ(1, countOf(keeper.get()));
}

TEST_F(RcTest, OwnerMovesWithoutCountChange)
{
    adt::OwnedPtr<Probe> first = adt::makeOwned<Probe>();
    Probe* object = first.get();
    adt::OwnedPtr<Probe> second(std::move(first));
    EXPECT_EQ(nullptr, first.get());
    EXPECT_EQ(object, second.get());
    EXPECT_EQ(1, countOf(object));
    EXPECT_EQ(0, object->disposed);

    // Moving into a non-empty owner lets go of its object first.
    adt::SharedPtr<Probe> watch = adt::makeShared<Probe>();
    adt::OwnedPtr<Probe> third(watch.get());
    EXPECT_EQ(2, countOf(watch.get()));
    third = std::move(second);
    EXPECT_EQ(1, watch->disposed);
    EXPECT_EQ(1, countOf(watch.get()));
    EXPECT_EQ(object, third.get());

    adt::OwnedPtr<Probe> base(adt::makeOwned<DerivedProbe>());
    EXPECT_EQ(1, countOf(base.get()));
}

struct ThrowingDispose : Probe {
    void dispose() override { throw adt::Exception("dispose failed"); }
};

TEST_F(RcTest, OwnerDropsReferenceWhenDisposeThrows)
{
    adt::OwnedPtr<ThrowingDispose> owner = adt::makeOwned<ThrowingDispose>();
    EXPECT_THROW(owner.free(), adt::Exception);
    EXPECT_EQ(nullptr, owner.get());
    EXPECT_EQ(0, Probe::alive);
}

// ---------------------------------------------------------------- checks inside destructors

struct CheckingProbe : Probe {
    bool* finished;
    explicit CheckingProbe(bool* f) : finished(f) {}
    ~CheckingProbe() override
    {
        ADT_ASSERT(value == 1);
        *finished = true;
    }
};

struct CheckingDispose : Probe {
    void dispose() override { ADT_ASSERT(value == 1); }
};

TEST_F(RcTest, FailedChecksInDestructorsAreLoggedNotThrown)
{
    ::testing::internal::CaptureStderr();
    bool finished = false;
    adt::SharedPtr<CheckingProbe> shared = adt::makeShared<CheckingProbe>(&finished);
    shared = nullptr;
    EXPECT_TRUE(finished);

    finished = false;
    {
        adt::UniquePtr<CheckingProbe> unique = adt::makeUnique<CheckingProbe>(&finished);
    }
    EXPECT_TRUE(finished);

    finished = false;
    {
        adt::AutoPtr<CheckingProbe> autoPtr(new CheckingProbe(&finished));
    }
    EXPECT_TRUE(finished);

    {
        adt::OwnedPtr<CheckingDispose> owner = adt::makeOwned<CheckingDispose>();
    }
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("ERR ASSERT: value == 1 in virtual {anonymous}::CheckingProbe::~CheckingProbe()"))
        << log;
    EXPECT_NE(std::string::npos, log.find("ERR ASSERT: value == 1 in virtual void {anonymous}::CheckingDispose::dispose()"))
        << log;

    // An explicit free() is no destructor: a failed check in dispose throws.
    adt::OwnedPtr<CheckingDispose> owner = adt::makeOwned<CheckingDispose>();
    EXPECT_EQ("ASSERT: value == 1", assertText([&] { owner.free(); }));
    EXPECT_EQ(nullptr, owner.get());
}

// ---------------------------------------------------------------- UniquePtr

TEST_F(RcTest, UniquePtrOwnsAndFrees)
{
    adt::UniquePtr<Probe> p = adt::makeUnique<Probe>(3);
    EXPECT_EQ(3, p->value);
    EXPECT_EQ(1, Probe::alive);
    p.free();
    EXPECT_EQ(0, Probe::alive);
    EXPECT_FALSE(p);
    p.free();
    {
        adt::UniquePtr<Probe> scoped(new Probe);
        EXPECT_EQ(1, Probe::alive);
    }
    EXPECT_EQ(0, Probe::alive);
}

TEST_F(RcTest, UniquePtrAssignmentNeedsEmptyTarget)
{
    adt::UniquePtr<Probe> p = adt::makeUnique<Probe>(1);
    Probe* held = p.get();
    Probe* extra = new Probe(2);
    EXPECT_EQ("ASSERT: _ptr == 0", assertText([&] { p = extra; }));
    EXPECT_EQ(held, p.get());
    EXPECT_EQ(1, held->value);

    adt::UniquePtr<Probe> source = adt::makeUnique<Probe>(3);
    EXPECT_EQ("ASSERT: _ptr == 0", assertText([&] { p = std::move(source); }));
    EXPECT_EQ(held, p.get());
    EXPECT_NE(nullptr, source.get());

    adt::UniquePtr<DerivedProbe> derived = adt::makeUnique<DerivedProbe>(4);
    EXPECT_EQ("ASSERT: _ptr == 0", assertText([&] { p = std::move(derived); }));
    EXPECT_NE(nullptr, derived.get());

    p.free();
    p = extra;
    EXPECT_EQ(extra, p.get());
    p.free();
    p = std::move(source);
    EXPECT_EQ(3, p->value);
    EXPECT_EQ(nullptr, source.get());
    p.free();
    p = std::move(derived);
    EXPECT_EQ(4, p->value);
    EXPECT_EQ(nullptr, derived.get());
    EXPECT_EQ(1, Probe::alive);
}

TEST_F(RcTest, UniquePtrConvertsToBase)
{
    Mixed::destroyed = 0;
    {
        adt::UniquePtr<FirstBase> base(adt::makeUnique<Mixed>());
        EXPECT_EQ(3, base->padding[2]);
    }
    EXPECT_EQ(1, Mixed::destroyed);
    adt::UniquePtr<Probe> probe(adt::makeUnique<DerivedProbe>(8));
    const adt::UniquePtr<Probe>& constProbe = probe;
    EXPECT_EQ(8, (*constProbe).value);
    EXPECT_EQ(8, constProbe->value);
}

// ---------------------------------------------------------------- AutoPtr

TEST_F(RcTest, AutoPtrTransfersAndNeedsEmptyTarget)
{
    adt::AutoPtr<Probe> a(new Probe(1));
    adt::AutoPtr<Probe> b;
    b = a;
    EXPECT_EQ(nullptr, a.get());
    EXPECT_EQ(1, b->value);

    Probe* extra = new Probe(2);
    EXPECT_EQ("ASSERT: m_ptr==0", assertText([&] { b = extra; }));
    EXPECT_EQ(1, b->value);
    adt::AutoPtr<Probe> c(extra);
    EXPECT_EQ("ASSERT: m_ptr==0", assertText([&] { b = c; }));
    EXPECT_EQ(extra, c.get());
    EXPECT_EQ(2, Probe::alive);

    b.Free();
    EXPECT_EQ(1, Probe::alive);
    b = c;
    EXPECT_EQ(extra, b.get());
    EXPECT_EQ(nullptr, c.get());
    b.Free();
    b = new Probe(5);
    EXPECT_EQ(5, (*b).value);
}

} // namespace
