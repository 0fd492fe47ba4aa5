// Server tasks with progress (501), browser tickets (558), update and about
// information (78), audit events (112) and spelling (555, 556).
#pragma once

#include <string_view>

#include "testserver/request_handlers.h"

namespace testserver {

class Fixtures;

// Runs the built-in server task on a known node: body item 1 (u32, default
// 3, at most 100) is the number of steps, item 2 (wire text) a label echoed
// in the reply. Progress records: enter, caption, range, instruction and a
// trace label; per step its position, a log line and a script log line;
// then leave, a text and the result text. Reply: item 1 the steps (u32),
// item 2 the label.
RequestOutcome answerServerTask(const Fixtures& fixtures, const RequestHeader& header, std::string_view body);

// Body: item 1 the node (f64), item 2 the operation (i32, only 1 is known).
// Reply: item 4 a fresh ticket (32 hex digits), or item 3 "Узел не найден"
// for an unknown node.
RequestOutcome answerGetTickets(const Fixtures& fixtures, std::string_view body);

// The server's trace of the client's requests: body items 1 (u32), the
// request numbers, and item 3 (f64), the session id, once. Reply: item 1
// for each number in order, then item 3 echoing the session id.
RequestOutcome answerRequestMonitor(std::string_view body);

// Body: empty items 7, 4, 8, 9 and item 5 (Windows-1251 text), as the
// client's selections write them. Reply: item 1 the server version text;
// with 9, item 2 the database and item 3 the server's full name; with 4, an
// empty item 4 (no newer client); with 8, an empty item 8; with 5, item 5
// echoing the text.
RequestOutcome answerServerInfo(const Fixtures& fixtures, std::string_view body);

// A registration (item 3, the event class 3 or 4, with items 4, 6 and 8
// optional) opens the event of item 7; a closing (no item 3) must name an
// open event of the same node.
RequestOutcome answerAuditEvent(AuditEvents& events, const RequestHeader& header, std::string_view body);

// Spelling check: body items 1, each a word (wire text). Reply: per word in
// order, item 1 the word and item 2 one byte, 1 when the word list holds it,
// else 0.
RequestOutcome answerCheckSpelling(const Fixtures& fixtures, std::string_view body);

// Suggestions: body item 1, the word. Reply: item 1 the word, then item 2
// the listed words one edit away joined by line feeds, or an empty item 3
// when there are none.
RequestOutcome answerSpellSuggest(const Fixtures& fixtures, std::string_view body);

} // namespace testserver
