// A plain device for test modules: every slot of the device contract done
// simply, string properties in a map, and a probe that makes the device call
// back into the core the way a board does. Setting "Probe" to an action runs
// it with the other Probe* properties as arguments and stores the slot's
// result in "ProbeResult" and any text it returned in "ProbeAnswer":
//   send, answer, write, read, purge, porttype, log, debuglog, getdevice,
//   getproperty, setproperty, serialproperties, devicesoftype.
#pragma once

#include "Core.h"
#include "Device.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace testsupport {

// Copies at most 1023 characters and a terminator, as the contract asks.
inline bool copyOut(const std::string& text, char* out)
{
    // A text of 1023 characters fits whole and gives true. One of 1024 is cut to 1023, which
    // leaves room for the terminator, and gives false, so the result tells the caller whether the
    // text arrived complete.
    const std::size_t length = text.size() < ZR::MaxStrLength ? text.size() : ZR::MaxStrLength - 1;
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
    return length == text.size();
}

// Family is the device interface to implement, such as ZR::Shutter or ZR::Generic, and this class
// fills in the part common to them. A Generic can be created from it directly; a shutter or serial
// port still has to add its own methods. The type number is passed in separately, so GetType
// reports what the constructor was given, whatever Family is.
template <typename Family>
class TestDevice : public Family {
public:
    TestDevice(const std::string& name, int type) : name_(name), type_(type)
    {
        // SetProperty refuses names that were not defined, so the probe's inputs and outputs must
        // exist from the start.
        for (const char* probeProperty :
             {"Probe", "ProbePort", "ProbeText", "ProbeValue", "ProbeTerminator", "ProbeLength",
              "ProbeResult", "ProbeAnswer"})
            defineProperty(probeProperty, "");
        defineErrorText(ZR::ErrInvalidProperty, "Invalid property name encountered");
        defineErrorText(ZR::ErrInvalidPropertyValue, "Invalid property value");
    }

    unsigned GetPropertyCount() const override { return static_cast<unsigned>(properties_.size()); }
    int GetProperty(const char* name, char* value) const override
    {
        const auto found = properties_.find(name);
        if (found == properties_.end())
            return ZR::ErrInvalidProperty;
        copyOut(found->second, value);
        return ZR::Ok;
    }
    // Refuses in two steps, an unknown name first and then a value that checkValue turns down; in
    // both cases the old value stays. A write to "Probe" runs the action every time, even if the
    // value is the same as before. It returns Ok whatever the action gave, so a test must read
    // "ProbeResult" to learn the outcome. Set the other Probe* inputs before "Probe".
    int SetProperty(const char* name, const char* value) override
    {
        const auto found = properties_.find(name);
        if (found == properties_.end())
            return ZR::ErrInvalidProperty;
        const int refused = checkValue(name, value);
        if (refused != ZR::Ok)
            return refused;
        found->second = value;
        if (std::string(name) == "Probe")
            runProbe(value);
        return ZR::Ok;
    }
    bool HasProperty(const char* name) const override { return properties_.count(name) > 0; }
    // The index follows the map's sorted order, not the order of definition: a device with
    // "Value", "Port" and the probe properties has "Port" at 0 and "Probe" at 1. Defining another
    // property can therefore shift the indexes after it. False means an index past the end or a
    // name that was cut.
    bool GetPropertyNameAt(unsigned index, char* name) const override
    {
        if (index >= properties_.size())
            return false;
        auto entry = properties_.begin();
        std::advance(entry, index);
        return copyOut(entry->first, name);
    }
    // This and the similar queries below give one fixed answer for every property. The output is
    // written even for an unknown name; only the returned code tells the two cases apart.
    int IsPropertyReadOnly(const char* name, bool& readOnly) const override
    {
        readOnly = false;
        return known(name);
    }
    int IsPropertyPreInit(const char* name, bool& preInit) const override
    {
        preInit = false;
        return known(name);
    }
    int PropertyHasLimits(const char* name, bool& hasLimits) const override
    {
        hasLimits = false;
        return known(name);
    }
    int GetPropertyLowLimit(const char* name, double& low) const override
    {
        low = 0.0;
        return known(name);
    }
    int GetPropertyHighLimit(const char* name, double& high) const override
    {
        high = 0.0;
        return known(name);
    }
    int GetPropertyType(const char* name, int& type) const override
    {
        type = ZR::StringType;
        return known(name);
    }
    unsigned GetAllowedValueCount(const char*) const override { return 0; }
    bool GetAllowedValueAt(const char*, unsigned, char*) const override { return false; }
    int IsPropertySequenceable(const char* name, bool& sequenceable) const override
    {
        sequenceable = false;
        return known(name);
    }
    // No property is sequenceable, in line with IsPropertySequenceable, so the sequence calls
    // refuse without looking at the name.
    int GetSequenceCapacity(const char*, int32_t& capacity) const override
    {
        capacity = 0;
        return ZR::ErrNotSequenceable;
    }
    int StartPropertySequence(const char*) override { return ZR::ErrNotSequenceable; }
    int StopPropertySequence(const char*) override { return ZR::ErrNotSequenceable; }
    int ClearPropertySequence(const char*) override { return ZR::ErrNotSequenceable; }
    int AddToPropertySequence(const char*, const char*) override { return ZR::ErrNotSequenceable; }
    int LoadPropertySequence(const char*) override { return ZR::ErrNotSequenceable; }
    // False means that the code has no text here, and the caller's buffer is left untouched.
    // Subclasses add their codes through defineErrorText.
    bool GetErrorText(int code, char* text) const override
    {
        const auto found = errorTexts_.find(code);
        if (found == errorTexts_.end())
            return false;
        copyOut(found->second, text);
        return true;
    }
    bool IsBusy() override { return false; }
    double GetDelayMs() const override { return delayMs_; }
    // The delay is only stored and read back; DelayEnabled stays false.
    void SetDelayMs(double delayMs) override { delayMs_ = delayMs; }
    bool DelayEnabled() const override { return false; }
    void* GetOwnerHandle() const override { return ownerHandle_; }
    void SetOwnerHandle(void* handle) override { ownerHandle_ = handle; }
    // The label is copied into a string, so the caller's buffer may be reused afterwards.
    void SetLabel(const char* label) override { label_ = label; }
    bool GetLabel(char* label) const override { return copyOut(label_, label); }
    void SetInfoText1(const char* text) override { infoText1_ = text; }
    bool GetInfoText1(char* text) const override { return copyOut(infoText1_, text); }
    void SetInfoText2(const char* text) override { infoText2_ = text; }
    bool GetInfoText2(char* text) const override { return copyOut(infoText2_, text); }
    int Initialize() override { return ZR::Ok; }
    int Shutdown() override { return ZR::Ok; }
    int GetType() const override { return type_; }
    void GetName(char* name) const override { copyOut(name_, name); }
    void SetCallback(ZR::Core* callback) override { callback_ = callback; }
    bool CanDetect() override { return false; }
    int Detect() override { return -2; }
    void SetParentID(const char* parentId) override { parentId_ = parentId; }
    bool GetParentID(char* parentId) const override { return copyOut(parentId_, parentId); }

protected:
    // Adds the property or overwrites its value without asking checkValue. That lets a constructor
    // set a starting value that SetProperty would refuse later.
    void defineProperty(const std::string& name, const std::string& value)
    {
        properties_[name] = value;
    }
    void defineErrorText(int code, const std::string& text) { errorTexts_[code] = text; }
    // Throws std::out_of_range for a name that was never defined, so define a property before a
    // subclass reads it here.
    const std::string& property(const std::string& name) const { return properties_.at(name); }
    // A non-zero code refuses the value and keeps the old one.
    virtual int checkValue(const std::string&, const std::string&) { return ZR::Ok; }
    // Writes the text through the core into this device's own log.
    void log(const std::string& text)
    {
        // Before SetCallback has been called there is no core to write to, and the text is
        // dropped.
        if (callback_)
            callback_->LogMessage(this, text.c_str(), false);
    }
    ZR::Core* callback() const { return callback_; }

private:
    // Supplies the return code for the property queries above: Ok for a defined name, otherwise
    // ErrInvalidProperty.
    int known(const char* name) const
    {
        return properties_.count(name) ? ZR::Ok : ZR::ErrInvalidProperty;
    }

    // Runs one action against the core and stores the outcome as properties. Without a core it
    // returns early and leaves the previous "ProbeResult" and "ProbeAnswer" in place. An action it
    // does not know calls nothing and stores Ok with an empty answer, so a misspelt action looks
    // like a success.
    void runProbe(const std::string& action)
    {
        if (!callback_)
            return;
        // Names a serial port for the serial actions and a device label for "getdevice",
        // "getproperty" and "setproperty".
        const char* port = property("ProbePort").c_str();
        const std::string& text = property("ProbeText");
        const char* terminator = property("ProbeTerminator").c_str();
        // Text that does not start with a number, the initial empty value included, gives 0.
        const unsigned length =
            static_cast<unsigned>(std::strtoul(property("ProbeLength").c_str(), nullptr, 10));
        // Zeroed, so an action that returns no text stores an empty answer.
        char answer[ZR::MaxStrLength] = {};
        int result = ZR::Ok;
        if (action == "send") {
            result = callback_->SendSerialCommand(this, port, text.c_str(), terminator);
        } else if (action == "answer") {
            result = callback_->GetSerialAnswer(this, port, length, answer, terminator);
        } else if (action == "write") {
            result = callback_->WriteToSerial(this, port,
                                              reinterpret_cast<const unsigned char*>(text.data()),
                                              static_cast<uint32_t>(text.size()));
        } else if (action == "read") {
            uint32_t count = 0;
            // At most 1023 bytes are requested, which keeps a zero at the end of the buffer; a
            // length of 1024 or more becomes 0. The count is not stored.
            result = callback_->ReadFromSerial(this, port, reinterpret_cast<unsigned char*>(answer),
                                               length < ZR::MaxStrLength ? length : 0, count);
        } else if (action == "purge") {
            result = callback_->PurgeSerial(this, port);
        } else if (action == "porttype") {
            result = callback_->GetSerialPortType(port);
        } else if (action == "log" || action == "debuglog") {
            result = callback_->LogMessage(this, text.c_str(), action == "debuglog");
        } else if (action == "getdevice") {
            // Turns the pointer into 1 for found and 0 for not found, since a property can only
            // hold text.
            result = callback_->GetDevice(this, port) ? 1 : 0;
        } else if (action == "getproperty") {
            result = callback_->GetDeviceProperty(port, text.c_str(), answer);
        } else if (action == "setproperty") {
            result =
                callback_->SetDeviceProperty(port, text.c_str(), property("ProbeValue").c_str());
        } else if (action == "serialproperties") {
            result = callback_->SetSerialProperties(port, "500", "115200", "0", "Off", "None", "1");
        } else if (action == "devicesoftype") {
            // "ProbeText" holds the type as a number and "ProbeLength" is passed as the last
            // argument. The call leaves the result at Ok, so only "ProbeAnswer" shows what was
            // found.
            callback_->GetLoadedDeviceOfType(this, std::atoi(text.c_str()), answer, length);
        }
        properties_["ProbeResult"] = std::to_string(result);
        // Copies up to the first zero byte, so bytes read after a zero do not show up here.
        properties_["ProbeAnswer"] = answer;
    }

    std::string name_;
    int type_;
    std::string label_;
    std::string infoText1_;
    std::string infoText2_;
    std::string parentId_;
    double delayMs_ = 0.0;
    void* ownerHandle_ = nullptr;
    // Borrowed from whoever calls SetCallback and never deleted here.
    ZR::Core* callback_ = nullptr;
    // The entries are sorted by name, and GetPropertyNameAt depends on that order.
    std::map<std::string, std::string> properties_;
    std::map<int, std::string> errorTexts_;
};

} // namespace testsupport
