// What the scripted serial port of the test module "TestSerial" records and
// answers, shared by the module and the tests; see TestSerial.h.
#pragma once

#include "DeviceCodes.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

enum class SerialOperation { SetCommand, GetAnswer, Purge, Write, Read };

// A test fills the script through the upper methods, and the port device uses it through the on...
// methods, possibly from another thread. Each public method holds the mutex for its whole run, and
// the getters return copies that later traffic does not change.
class TestSerialScript {
public:
    static constexpr int NoAnswerCode = ZR::ErrSerialTimeout;
    using Responder = std::function<std::vector<std::string>(const std::string& command)>;

    // Forgets everything recorded, queued, failing and scripted.
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A fresh State also brings back the default timeout text, which clearing the members one
        // by one would lose.
        state_ = State{};
    }
    void queueAnswer(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_.answers.push_back(line);
    }
    // Called with each command (without terminator); its lines are queued.
    void setResponder(Responder responder)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Replaces any earlier responder; an empty function turns automatic answers off.
        state_.responder = std::move(responder);
    }
    void queueReadBytes(const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_.readBytes += bytes;
    }
    // The code stays in force for every later call of that operation until it is replaced; 0
    // stores Ok, which stands for no failure. The default text is added only if the code has none,
    // so a text set earlier through setErrorText survives.
    void failWith(SerialOperation operation, int code)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_.failures[operation] = code;
        if (code != ZR::Ok && !state_.errorTexts.count(code))
            state_.errorTexts[code] = "Scripted port failure";
    }
    void setErrorText(int code, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_.errorTexts[code] = text;
    }

    std::vector<std::string> commands() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_.commands;
    }
    std::vector<std::string> writes() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_.writes;
    }
    int purgeCount() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_.purgeCount;
    }
    std::size_t pendingAnswers() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_.answers.size();
    }

    // The device's side.
    int onSetCommand(const std::string& command, const std::string& terminator)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A failing command is not recorded and does not reach the responder, so commands() lists
        // only the accepted ones.
        if (const int code = failure(SerialOperation::SetCommand))
            return code;
        state_.commands.push_back(command + terminator);
        if (state_.responder)
            for (const std::string& line : state_.responder(command))
                state_.answers.push_back(line);
        return ZR::Ok;
    }
    // Takes the oldest line off the queue. A scripted failure returns before that, so the line is
    // still there once the failure is lifted.
    int onGetAnswer(std::string& answer)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (const int code = failure(SerialOperation::GetAnswer))
            return code;
        if (state_.answers.empty())
            return NoAnswerCode;
        answer = state_.answers.front();
        state_.answers.pop_front();
        return ZR::Ok;
    }
    int onPurge()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (const int code = failure(SerialOperation::Purge))
            return code;
        ++state_.purgeCount;
        // A purge discards all waiting input, so answers queued before the board purges the port
        // are lost. A scripted purge failure keeps them and is not counted.
        state_.answers.clear();
        state_.readBytes.clear();
        return ZR::Ok;
    }
    int onWrite(const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (const int code = failure(SerialOperation::Write))
            return code;
        state_.writes.push_back(bytes);
        return ZR::Ok;
    }
    // Hands out the bytes in pieces: with "abcdef" queued and a maximum of 4, the first call gives
    // "abcd" and the next "ef". With nothing queued it returns Ok and no bytes, unlike
    // onGetAnswer, which reports a timeout. Answers and read bytes are separate queues.
    int onRead(std::string& bytes, std::size_t maxBytes)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (const int code = failure(SerialOperation::Read))
            return code;
        bytes = state_.readBytes.substr(0, maxBytes);
        state_.readBytes.erase(0, bytes.size());
        return ZR::Ok;
    }
    bool errorText(int code, std::string& text) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = state_.errorTexts.find(code);
        if (found == state_.errorTexts.end())
            return false;
        text = found->second;
        return true;
    }

private:
    // Everything that clear() resets. The mutex stays outside, because it is held during the reset
    // and cannot be assigned.
    struct State {
        std::vector<std::string> commands;
        std::vector<std::string> writes;
        int purgeCount = 0;
        std::deque<std::string> answers;
        std::string readBytes;
        Responder responder;
        std::map<SerialOperation, int> failures;
        std::map<int, std::string> errorTexts{{NoAnswerCode, "Serial timeout occurred."}};
    };

    // Expects the caller to hold the mutex and does not lock it again, since std::mutex is not
    // recursive.
    int failure(SerialOperation operation) const
    {
        const auto found = state_.failures.find(operation);
        return found == state_.failures.end() ? ZR::Ok : found->second;
    }

    mutable std::mutex mutex_;
    State state_;
};
