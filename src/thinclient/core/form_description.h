// The least of a form description that the shell reads before the form
// runtime takes the description over: the form's caption.
#pragma once

#include "adt/adt_string.h"

namespace adt {
class TaggedReader;
}

namespace core {

// The caption of the form's properties block (item 4, then the block in
// the next item; its item 15), read to the end of the description. The
// one-byte item after item 150 (the window kind) is stepped over whatever
// its tag. Empty when the description has none.
adt::LongString formDescriptionCaption(adt::TaggedReader& reader);

} // namespace core
