// The connection's tagged reader and writer: the stream forms of the tagged
// format that also count the bytes moved, so the frame loop can tell network
// activity from one frame to the next.
#pragma once

#include <cstdint>

#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"

// Bytes read from and written to the server connection since start-up.
extern uint64_t trafficIn;
extern uint64_t trafficOut;

class LoggableStreamTaggedWriter : public adt::StreamTaggedWriter {
public:
    // The stage holds bufferSize bytes (the connection uses 32 KiB).
    LoggableStreamTaggedWriter(adt::OutputStream* stream, unsigned bufferSize);
    ~LoggableStreamTaggedWriter() override;

    void Write(const void* data, unsigned size) override;
    void WriteVector(const adt::IOVector* vector, int vector_len) override;
};

class LoggableStreamTaggedReader : public adt::StreamTaggedReader {
public:
    explicit LoggableStreamTaggedReader(adt::InputStream* stream);
    ~LoggableStreamTaggedReader() override;

    unsigned Read(void* buf, unsigned len) override;
    void NextInput() override;

    // Continues where the other reader of the same stream stopped between two
    // items: the bytes it had read ahead become this reader's, and it forgets
    // them.
    void takeOver(LoggableStreamTaggedReader& other);
};
