// A task whose polls are answered from a script, for the queue tests.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "adt/adt_exception.h"

namespace core_test {

// Each poll writes the task's name to the journal and answers with the next
// letter of its script (the last one repeats): 'n' not yet, 'y' complete,
// 't' throws a standard exception, 'd' an adt::DetailedException, 'u' a
// value that is no exception. The destructor writes "~" and the name.
template <class Base>
class ScriptedTask : public Base {
public:
    ScriptedTask(std::string name, std::string script, std::vector<std::string>& journal)
        : _name(std::move(name)), _script(std::move(script)), _journal(journal)
    {
    }
    ~ScriptedTask() override { _journal.push_back("~" + _name); }

    bool isComplete() override
    {
        _journal.push_back(_name);
        char answer = _step < _script.size() ? _script[_step] : _script.back();
        ++_step;
        if (onPoll) {
            // A copy: the action may replace itself.
            std::function<void()> action = onPoll;
            action();
        }
        switch (answer) {
        case 'y': return true;
        case 't': throw std::runtime_error(_name + " failed");
        case 'd': throw adt::DetailedException((_name + " failed").c_str(), "extra", "detailing");
        case 'u': throw 42;
        default: return false;
        }
    }

    // Runs inside every poll, before the answer.
    std::function<void()> onPoll;

private:
    std::string _name;
    std::string _script;
    std::vector<std::string>& _journal;
    size_t _step = 0;
};

using Journal = std::vector<std::string>;

} // namespace core_test
