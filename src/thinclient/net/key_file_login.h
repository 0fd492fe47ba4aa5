// The client's answer to the server's key challenge (login item 136): the
// eight challenge bytes signed with the user's authorization key file.
#pragma once

namespace adt {
class LongString;
class TaggedReader;
class TaggedWriter;
}

// Reads the challenge (the reader's current item) and, when the key file is
// found and signs, writes item 136 with the signature and flushes. The key
// file is named by keyName, or by user when keyName is empty, in
// authorizedKeyFolder. Answers false, with the reason logged, when the
// login has to be given up.
bool answerKeyFileChallenge(adt::TaggedReader& reader, adt::TaggedWriter& writer, const adt::LongString& keyName,
                            const adt::LongString& user, const adt::LongString& host);
