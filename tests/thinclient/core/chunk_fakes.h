// Stand-ins for the producers and consumers of chunked data, and a hand-run
// sending step that records what would go on the wire.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_rc.h"
#include "thinclient/core/assync_request.h"
#include "thinclient/core/chunk_container.h"
#include "thinclient/core/chunk_queue.h"
#include "thinclient/core/error.h"
#include "thinclient/core/request_queue.h"

namespace core_test {

class FakeError : public core::IError {
public:
    FakeError(std::optional<std::string> text, std::optional<std::string> extra,
              std::optional<std::string> detailing)
        : _text(std::move(text)), _extra(std::move(extra)), _detailing(std::move(detailing))
    {
    }

    const char* getMessage() override { return getText(); }
    const char* getText() override { return _text ? _text->c_str() : nullptr; }
    const char* getExtraText() override { return _extra ? _extra->c_str() : nullptr; }
    const char* getDetailing() override { return _detailing ? _detailing->c_str() : nullptr; }

private:
    std::optional<std::string> _text, _extra, _detailing;
};

// One answer of a scripted container.
struct Step {
    bool answer = true;
    std::string bytes;
    bool fails = false;
    std::optional<std::string> text, extra, detailing;
};

inline Step piece(std::string bytes) { return Step{true, std::move(bytes), false, {}, {}, {}}; }
inline Step noMore() { return Step{false, "", false, {}, {}, {}}; }
inline Step failure(std::optional<std::string> text, std::optional<std::string> extra = {},
                    std::optional<std::string> detailing = {})
{
    return Step{false, "", true, std::move(text), std::move(extra), std::move(detailing)};
}

// Gives its steps in order, then answers false. Counts the live containers
// and writes "container" into the trail when it goes.
class ScriptedContainer : public core::IChunkContainer {
public:
    inline static int live = 0;
    inline static std::vector<std::string>* trail = nullptr;

    explicit ScriptedContainer(std::vector<Step> steps) : _steps(std::move(steps)) { ++live; }
    ~ScriptedContainer() override
    {
        --live;
        if (trail)
            trail->push_back("container");
    }

    bool nextChunk(adt::MemoryBuffer& out, adt::OwnedPtr<core::IError>& error) override
    {
        ++asked;
        if (_next >= _steps.size())
            return false;
        const Step& step = _steps[_next++];
        out.Append(step.bytes.data(), step.bytes.size());
        if (step.fails)
            error = adt::OwnedPtr<core::IError>(new FakeError(step.text, step.extra, step.detailing));
        return step.answer;
    }

    int asked = 0;

private:
    std::vector<Step> _steps;
    size_t _next = 0;
};

// A reference-counted request made on the heap and held by the test: the
// connection's steps take references of their own, and the last Release
// deletes a finished request.
template <class T>
class HeldRequest {
public:
    HeldRequest() : _request(new T) { _request->AddRef(); }
    ~HeldRequest() { _request->Release(); }
    HeldRequest(const HeldRequest&) = delete;
    HeldRequest& operator=(const HeldRequest&) = delete;

    T* operator->() const { return _request; }
    T& operator*() const { return *_request; }

private:
    T* _request;
};

inline adt::SharedPtr<ScriptedContainer> container(std::vector<Step> steps)
{
    return adt::SharedPtr<ScriptedContainer>(new ScriptedContainer(std::move(steps)));
}

inline std::string textOf(const adt::MemoryBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

// What the sending step takes from the chunk queue, one chunk a turn: each
// as "id:bytes", or "id:END" for the end of an upload.
inline std::string sendOneChunk()
{
    core::ChunkedRequestParam* chunk = core::chunks_to_send.getTop();
    if (!chunk)
        return "-";
    std::string sent = std::to_string(chunk->requestId) + ":" + (chunk->data.IsEmpty() ? "END" : textOf(chunk->data));
    delete chunk;
    return sent;
}

inline std::vector<std::string> sendAllChunks()
{
    std::vector<std::string> sent;
    // Bounded, so that a queue that never drains fails the test instead of hanging it.
    for (int turn = 0; turn < 1000 && core::chunks_to_send.isValid(); ++turn)
        sent.push_back(sendOneChunk());
    return sent;
}

} // namespace core_test
