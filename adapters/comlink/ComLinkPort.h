// The serial-port device: one port, reached by label from the board devices
// through the core, answering one line per GetAnswer.
#pragma once

#include "CDeviceBase.h"
#include "LineSplitter.h"
#include "SerialPort.h"

#include <chrono>
#include <map>
#include <string>

class ComLinkPort : public CDeviceBase<ZR::Serial, ComLinkPort> {
public:
    // `portName` is the device name; `path` the file it resolves to.
    ComLinkPort(const std::string& portName, const std::string& path);

    bool IsBusy() override { return false; }
    // Opens the port for exclusive use with the line properties, dropping
    // what was buffered; 0 at once when already open.
    int Initialize() override;
    int Shutdown() override;
    void GetName(char* name) const override;

    int GetPortType() const override;
    int SetCommand(const char* command, const char* terminator) override;
    // One line up to the terminator within "AnswerTimeout"; what follows it
    // stays for the next call.
    int GetAnswer(char* answer, unsigned length, const char* terminator) override;
    int Write(const unsigned char* bytes, uint32_t length) override;
    int Read(unsigned char* buffer, uint32_t length, uint32_t& count) override;
    int Purge() override;

private:
    enum class Operation { Opening, Configuring, Writing, Reading };

    void createProperties();
    comlink::LineSettings lineSettingsFromProperties() const;
    int onLineSetting(ZR::PropertyBase* property, ZR::ActionKind kind);
    void rememberAppliedLine();
    int onAnswerTimeout(ZR::PropertyBase* property, ZR::ActionKind kind);
    int onDelayBetweenChars(ZR::PropertyBase* property, ZR::ActionKind kind);

    int writeBytes(const char* bytes, std::size_t count);
    // Moves what arrives within `timeout` into the line buffer.
    comlink::PortResult receive(std::chrono::milliseconds timeout);

    std::string portText(const std::string& cause) const;
    int fail(int code, const std::string& cause);
    int failNotOpen();
    int failPort(const comlink::PortResult& result, Operation operation);

    const std::string m_portName;
    const std::string m_path;
    comlink::SerialPort m_port;
    comlink::LineSplitter m_received;
    // The line property texts in force on the open port, by name.
    std::map<std::string, std::string> m_appliedLine;
    std::chrono::milliseconds m_answerTimeout;
    std::chrono::microseconds m_delayBetweenChars{0};
};
