#include "thinclient/net/key_file_login.h"

#include <algorithm>
#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_log.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/authorized_key.h"
#include "common/eddsa.h"
#include "thinclient/core/desktop_services.h"
#include "thinclient/net/login_handshake.h"

bool answerKeyFileChallenge(adt::TaggedReader& reader, adt::TaggedWriter& writer, const adt::LongString& keyName,
                            const adt::LongString& user, const adt::LongString& host)
{
    uint8_t challenge[8];
    reader.GetRaw(challenge, sizeof challenge);
    const adt::LongString& name = keyName.Length() != 0 ? keyName : user;
    adt::LongString keyText;
    if (!readAuthorizedKeyFile(authorizedKeyFolder, name, host, keyText))
        return false;
    adt::MemoryBuffer signature;
    adt::LongString errorText;
    const bool signedOk = createEddsaSign(keyText, challenge, sizeof challenge, signature, errorText);
    keyText.Unique();
    std::fill(keyText.Data(), keyText.Data() + keyText.Length(), '\0');
    if (!signedOk) {
        if (errorText.Length() != 0) {
            adt::StringBuffer line;
            line.Append("createEddsaSign: ");
            line.Append(errorText.c_str());
            adt::WriteLog(adt::LogError, line.c_str());
        }
        return false;
    }
    writer.PutRaw(LTAG_KEY_CHALLENGE, signature.Data(), signature.Size());
    writer.Flush();
    return true;
}
