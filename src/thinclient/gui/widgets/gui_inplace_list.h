// Pick lists typed against by text fields: the list's rows and its current
// and accepted rows, the interface through which a list attaches to the
// field it serves, and a list of plain text rows.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"

namespace gui {

class InplaceListData : public adt::RcObject {
public:
    ~InplaceListData() override = default;

    virtual int getRowCount() = 0;
    virtual void getRowText(int row, adt::LongString& text) = 0;
    // Sets the current row (-1: none).
    virtual void currentIndex(int row) { currentRow = row; }
    int currentIndex() const { return currentRow; }
    // The popup list's sizes: 0 leaves the width to the list.
    virtual int getColumnWidth() { return 0; }
    virtual int getRowHeight() { return 20; }
    // A popup list opens at the current row instead of the first.
    bool useSavedIndex() const { return _useSavedIndex; }
    void useSavedIndex(bool on) { _useSavedIndex = on; }

    // The first row, from the current one on and then from the top, whose
    // text starts with prefix (letters compared in upper case unless
    // caseSensitive); its text goes to rowText. -1 when no row matches.
    int indexOfTextStart(const adt::LongString& prefix, adt::LongString& rowText, bool caseSensitive);

    int currentRow = -1;
    // The row the owner last committed.
    int acceptedRow = -1;
    // Any text is accepted: typing is never completed from the rows.
    bool freeText = false;

private:
    bool _useSavedIndex = false;
};

// Rows of plain text.
class TextInplaceListData : public InplaceListData {
public:
    explicit TextInplaceListData(const adt::Array<adt::LongString>& rows) : rows(rows) {}
    int getRowCount() override { return int(rows.count()); }
    void getRowText(int row, adt::LongString& text) override;

    adt::Array<adt::LongString> rows;
};

class InplaceListHost {
public:
    virtual ~InplaceListHost() = default;
    // The first attach saves the input's own callback; each call installs cb.
    virtual void inplaceListHostAttachInputCallback(Fl_Callback* cb, void* data) = 0;
    // Puts the saved callback back.
    virtual void inplaceListHostDetachInputCallback() = 0;
    virtual void inplaceListHostGetValue(adt::LongString& value) = 0;
    virtual int inplaceListHostHandle(int event) = 0;
};

} // namespace gui
