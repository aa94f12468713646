// Every slot of the device interface that does not depend on the hardware,
// once for all devices. A device derives from CDeviceBase<Interface, Self>
// (or CShutterBase<Self>) and supplies IsBusy, Initialize, Shutdown, GetName
// and the slots of its interface family.
#pragma once

#include "Core.h"
#include "DeviceTypeOf.h"
#include "ErrorTexts.h"
#include "KitStrings.h"
#include "PropertyCollection.h"

#include <map>
#include <string>

template <class Interface, class Board>
class CDeviceBase : public Interface {
public:
    CDeviceBase()
    {
        for (const auto& [code, text] : ZR::kitErrorTexts())
            SetErrorText(code, text);
    }

    unsigned GetPropertyCount() const override { return m_properties.Count(); }

    // Always names the property as subject of the next error text.
    int GetProperty(const char* name, char* value) const override
    {
        m_failureDetail.clear();
        m_errorSubject = ZR::fromContract(name);
        std::string text;
        const int result = m_properties.GetValue(m_errorSubject, text);
        if (result == ZR::Ok)
            ZR::copyLimitedString(value, text);
        return result;
    }

    int SetProperty(const char* name, const char* value) override
    {
        m_failureDetail.clear();
        const std::string propertyName = ZR::fromContract(name);
        const int result = m_properties.SetValue(propertyName, ZR::fromContract(value));
        if (result != ZR::Ok)
            m_errorSubject = propertyName;
        return result;
    }

    bool HasProperty(const char* name) const override
    {
        return m_properties.Find(ZR::fromContract(name)) != nullptr;
    }

    bool GetPropertyNameAt(unsigned index, char* name) const override
    {
        std::string found;
        if (!m_properties.GetNameAt(index, found))
            return false;
        ZR::copyLimitedString(name, found);
        return true;
    }

    int IsPropertyReadOnly(const char* name, bool& readOnly) const override
    {
        return ReadAttribute(name, readOnly, &ZR::Property::IsReadOnly);
    }

    int IsPropertyPreInit(const char* name, bool& preInit) const override
    {
        return ReadAttribute(name, preInit, &ZR::Property::IsPreInit);
    }

    int PropertyHasLimits(const char* name, bool& hasLimits) const override
    {
        return ReadAttribute(name, hasLimits, &ZR::Property::HasLimits);
    }

    int GetPropertyLowLimit(const char* name, double& low) const override
    {
        return ReadAttribute(name, low, &ZR::Property::GetLowLimit);
    }

    int GetPropertyHighLimit(const char* name, double& high) const override
    {
        return ReadAttribute(name, high, &ZR::Property::GetHighLimit);
    }

    // Unlike its neighbours, leaves the error subject alone.
    int GetPropertyType(const char* name, int& type) const override
    {
        const ZR::Property* property = m_properties.Find(ZR::fromContract(name));
        if (!property)
            return ZR::ErrInvalidProperty;
        type = property->GetType();
        return ZR::Ok;
    }

    unsigned GetAllowedValueCount(const char* name) const override
    {
        const ZR::Property* property = m_properties.Find(ZR::fromContract(name));
        return property ? property->GetAllowedValueCount() : 0;
    }

    bool GetAllowedValueAt(const char* name, unsigned index, char* value) const override
    {
        const ZR::Property* property = m_properties.Find(ZR::fromContract(name));
        std::string allowed;
        if (!property || !property->GetAllowedValueAt(index, allowed))
            return false;
        ZR::copyLimitedString(value, allowed);
        return true;
    }

    int IsPropertySequenceable(const char* name, bool& sequenceable) const override
    {
        ZR::Property* property = FindRecordingMissing(name);
        if (!property)
            return ZR::ErrInvalidProperty;
        property->CallAction(ZR::SequenceQuery);
        sequenceable = property->IsSequenceable();
        return ZR::Ok;
    }

    int GetSequenceCapacity(const char* name, int32_t& capacity) const override
    {
        ZR::Property* property = nullptr;
        const int result = FindSequenceable(name, property);
        if (result == ZR::Ok)
            capacity = property->GetSequenceCapacity();
        return result;
    }

    int StartPropertySequence(const char* name) override
    {
        return RunSequenceAction(name, ZR::SequenceStarted);
    }

    int StopPropertySequence(const char* name) override
    {
        return RunSequenceAction(name, ZR::SequenceStopped);
    }

    int ClearPropertySequence(const char* name) override
    {
        ZR::Property* property = nullptr;
        const int result = FindSequenceable(name, property);
        return result == ZR::Ok ? property->ClearSequence() : result;
    }

    int AddToPropertySequence(const char* name, const char* value) override
    {
        ZR::Property* property = nullptr;
        const int result = FindSequenceable(name, property);
        return result == ZR::Ok ? property->AddToSequence(ZR::fromContract(value)) : result;
    }

    int LoadPropertySequence(const char* name) override
    {
        ZR::Property* property = nullptr;
        const int result = FindSequenceable(name, property);
        return result == ZR::Ok ? property->SendSequence() : result;
    }

    // Texts of codes 2 to 5 name the property of the last failing call; that
    // name is then used up. What NoteFailure said follows the text of any
    // registered code, once.
    bool GetErrorText(int code, char* text) const override
    {
        const auto found = m_errorTexts.find(code);
        if (found == m_errorTexts.end()) {
            ZR::copyLimitedString(text, ZR::unregisteredErrorText(code));
            return false;
        }
        std::string message = found->second;
        if (code >= ZR::ErrInvalidProperty && code <= ZR::ErrInvalidPropertyType) {
            message += ": " + m_errorSubject;
            m_errorSubject.clear();
        }
        if (!m_failureDetail.empty()) {
            message += "; " + m_failureDetail;
            m_failureDetail.clear();
        }
        ZR::copyLimitedString(text, message);
        return true;
    }

    double GetDelayMs() const override { return m_delayMs; }
    void SetDelayMs(double delayMs) override { m_delayMs = delayMs; }
    bool DelayEnabled() const override { return m_delayEnabled; }

    void* GetOwnerHandle() const override { return m_ownerHandle; }
    void SetOwnerHandle(void* handle) override { m_ownerHandle = handle; }

    void SetLabel(const char* label) override { m_label = ZR::fromContract(label); }
    bool GetLabel(char* label) const override { return ZR::copyLimitedString(label, m_label); }
    void SetInfoText1(const char* text) override { m_infoText1 = ZR::fromContract(text); }
    bool GetInfoText1(char* text) const override
    {
        return ZR::copyLimitedString(text, m_infoText1);
    }
    void SetInfoText2(const char* text) override { m_infoText2 = ZR::fromContract(text); }
    bool GetInfoText2(char* text) const override
    {
        return ZR::copyLimitedString(text, m_infoText2);
    }

    int GetType() const override { return ZR::DeviceTypeOf<Interface>::value; }

    // The core owns the callback and keeps it alive longer than the device.
    void SetCallback(ZR::Core* callback) override { m_callback = callback; }

    bool CanDetect() override { return false; }
    int Detect() override { return -2; }

    // Keeps at most what GetParentID can hand back; mirrors it into "HubID".
    void SetParentID(const char* parentId) override
    {
        m_parentID = ZR::fromContract(parentId).substr(0, ZR::MaxStrLength - 1);
        if (m_properties.Find(HubIdProperty))
            SetProperty(HubIdProperty, m_parentID.c_str());
    }

    bool GetParentID(char* parentId) const override
    {
        return ZR::copyLimitedString(parentId, m_parentID);
    }

    // Registers or replaces the text of a code.
    void SetErrorText(int code, const char* text) { m_errorTexts[code] = ZR::fromContract(text); }

    // What went wrong in the call under way, more exactly than its code says
    // (a board's answer, the request it answered); each call starts without.
    void NoteFailure(const std::string& detail) const { m_failureDetail = detail; }
    void ClearFailure() const { m_failureDetail.clear(); }

    // Writes to the core log; skipped while no callback is set.
    void LogMessage(const std::string& text, bool debugOnly) const
    {
        if (m_callback)
            m_callback->LogMessage(this, text.c_str(), debugOnly);
    }

    // Discards what the port holds; 13 while no callback is set.
    int PurgeSerial(const std::string& port) const
    {
        return m_callback ? m_callback->PurgeSerial(this, port.c_str()) : ZR::ErrNoCallback;
    }

    // Sends the command and terminator through the port; 13 without callback.
    int SendSerialCommand(const std::string& port, const std::string& command,
                          const char* terminator) const
    {
        return m_callback
            ? m_callback->SendSerialCommand(this, port.c_str(), command.c_str(), terminator)
            : ZR::ErrNoCallback;
    }

    // Reads one answer, shorter than answerLength, without its terminator;
    // 13 without callback.
    int GetSerialAnswer(const std::string& port, unsigned answerLength, char* answer,
                        const char* terminator) const
    {
        return m_callback
            ? m_callback->GetSerialAnswer(this, port.c_str(), answerLength, answer, terminator)
            : ZR::ErrNoCallback;
    }

    static bool CopyLimitedString(char* buffer, const std::string& text)
    {
        return ZR::copyLimitedString(buffer, text);
    }

protected:
    // Properties are created by the device itself, before or in Initialize.
    PropertyCollection& Properties() { return m_properties; }
    const PropertyCollection& Properties() const { return m_properties; }

private:
    static constexpr const char* HubIdProperty = "HubID";

    ZR::Property* FindRecordingMissing(const char* name) const
    {
        const std::string propertyName = ZR::fromContract(name);
        ZR::Property* property = m_properties.Find(propertyName);
        if (!property)
            m_errorSubject = propertyName;
        return property;
    }

    // One attribute of a named property; 2, naming it, when it is missing.
    template <class Value, class Attribute>
    int ReadAttribute(const char* name, Value& value, Attribute attribute) const
    {
        const ZR::Property* property = FindRecordingMissing(name);
        if (!property)
            return ZR::ErrInvalidProperty;
        value = (property->*attribute)();
        return ZR::Ok;
    }

    // 2 or 38 (both naming the property) unless the property can take a
    // sequence; asks the action first.
    int FindSequenceable(const char* name, ZR::Property*& found) const
    {
        found = FindRecordingMissing(name);
        if (!found)
            return ZR::ErrInvalidProperty;
        found->CallAction(ZR::SequenceQuery);
        if (!found->IsSequenceable()) {
            m_errorSubject = found->CopyName();
            return ZR::ErrNotSequenceable;
        }
        return ZR::Ok;
    }

    int RunSequenceAction(const char* name, ZR::ActionKind kind)
    {
        ZR::Property* property = nullptr;
        const int result = FindSequenceable(name, property);
        return result == ZR::Ok ? property->CallAction(kind) : result;
    }

    PropertyCollection m_properties;
    void* m_ownerHandle = nullptr;
    std::string m_label;
    std::string m_infoText1;
    std::string m_infoText2;
    std::map<int, std::string> m_errorTexts;
    double m_delayMs = 0.0;
    bool m_delayEnabled = false;
    ZR::Core* m_callback = nullptr;
    // Shared between a failing call and the GetErrorText that follows it.
    mutable std::string m_errorSubject;
    mutable std::string m_failureDetail;
    std::string m_parentID;
};
