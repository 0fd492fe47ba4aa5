#include "thinclient/net/loggable_tagged_stream.h"

#include <cstring>

#include "adt/adt_stream.h"

uint64_t trafficIn = 0;
uint64_t trafficOut = 0;

LoggableStreamTaggedWriter::LoggableStreamTaggedWriter(adt::OutputStream* stream, unsigned bufferSize)
    : adt::StreamTaggedWriter(stream)
{
    allocBuffer(bufferSize);
}

LoggableStreamTaggedWriter::~LoggableStreamTaggedWriter()
{
    // The connection flushes whenever a frame is complete; what is still
    // staged when the writer goes belongs to an abandoned dialogue and must
    // not reach a socket that may already be broken or reused.
    Reset();
}

void LoggableStreamTaggedWriter::Write(const void* data, unsigned size)
{
    adt::StreamTaggedWriter::Write(data, size);
    trafficOut += size;
}

void LoggableStreamTaggedWriter::WriteVector(const adt::IOVector* vector, int vector_len)
{
    adt::StreamTaggedWriter::WriteVector(vector, vector_len);
    for (int i = 0; i < vector_len; ++i)
        trafficOut += vector[i].size;
}

LoggableStreamTaggedReader::LoggableStreamTaggedReader(adt::InputStream* stream) : adt::StreamTaggedReader(stream) {}

LoggableStreamTaggedReader::~LoggableStreamTaggedReader() = default;

unsigned LoggableStreamTaggedReader::Read(void* buf, unsigned len)
{
    unsigned n = adt::StreamTaggedReader::Read(buf, len);
    trafficIn += n;
    return n;
}

void LoggableStreamTaggedReader::NextInput()
{
    adt::StreamTaggedReader::NextInput();
    trafficIn += input_size;
}

void LoggableStreamTaggedReader::takeOver(LoggableStreamTaggedReader& other)
{
    Reset();
    if (!other.tag_ready && other.input_size != 0 && other.input_size <= BlockSize) {
        std::memmove(block, other.next_input, size_t(other.input_size));
        next_input = block;
        input_size = other.input_size;
    }
    other.Reset();
}
