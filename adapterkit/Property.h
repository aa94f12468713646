// Device-side properties: a named value held as text, integer or floating
// point, with optional limits, allowed values, sequence and action.
#pragma once

#include "ActionFunctor.h"
#include "DeviceCodes.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ZR {

// The value operations every property offers, in a fixed slot order.
class PropertyBase {
public:
    virtual ~PropertyBase() {}

    virtual PropertyType GetType() const = 0;
    virtual bool SetFromText(const std::string& text) = 0;
    virtual bool SetFromInt(int32_t value) = 0;
    virtual bool SetFromDouble(double value) = 0;
    virtual bool GetAsText(std::string& text) const = 0;
    virtual bool GetAsInt(int32_t& value) const = 0;
    virtual bool GetAsDouble(double& value) const = 0;
    virtual bool HasLimits() const = 0;
    virtual double GetLowLimit() const = 0;
    virtual double GetHighLimit() const = 0;
    virtual bool SetLimits(double low, double high) = 0;
    virtual void SetSequenceable(int32_t capacity) = 0;
    virtual int32_t GetSequenceCapacity() const = 0;
    virtual std::vector<std::string> GetSequence() const = 0;
    virtual int ClearSequence() = 0;
    virtual int AddToSequence(const std::string& value) = 0;
    virtual int SendSequence() = 0;
    virtual std::string CopyName() const = 0;
};

// State shared by every property kind; the value lives in the subclasses.
class Property : public PropertyBase {
public:
    explicit Property(const std::string& name);

    bool HasLimits() const override;
    double GetLowLimit() const override;
    double GetHighLimit() const override;
    bool SetLimits(double low, double high) override;
    void SetSequenceable(int32_t capacity) override;
    int32_t GetSequenceCapacity() const override;
    std::vector<std::string> GetSequence() const override;
    int ClearSequence() override;
    int AddToSequence(const std::string& value) override;
    int SendSequence() override;
    std::string CopyName() const override;

    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsPreInit() const { return m_preInit; }
    void SetPreInit(bool preInit) { m_preInit = preInit; }
    bool IsSequenceable() const { return m_sequenceable; }

    // Takes ownership; an action attached before is deleted.
    void RegisterAction(ActionFunctor* action) { m_action.reset(action); }
    // 0 without an action, else the action's result for that kind.
    int CallAction(ActionKind kind);

    void AddAllowedValue(const std::string& value) { m_allowedValues.insert(value); }
    // True when no list is set or the text is in it, byte for byte.
    bool IsAllowed(const std::string& value) const;
    unsigned GetAllowedValueCount() const;
    // The index-th allowed value in byte-wise order; false past the end.
    bool GetAllowedValueAt(unsigned index, std::string& value) const;

protected:
    // True when the value is within limits or no limits are in force.
    bool WithinLimits(double value) const;

private:
    bool m_readOnly = false;
    std::unique_ptr<ActionFunctor> m_action;
    bool m_preInit = true;
    bool m_hasLimits = false;
    bool m_sequenceable = false;
    int32_t m_sequenceCapacity = 0;
    std::vector<std::string> m_sequence;
    double m_low = 0.0;
    double m_high = 0.0;
    std::set<std::string> m_allowedValues;
    std::string m_name;
};

// A plain text value; refuses limits.
class StringProperty : public Property {
public:
    using Property::Property;

    PropertyType GetType() const override { return StringType; }
    bool SetFromText(const std::string& text) override;
    bool SetFromInt(int32_t value) override;
    bool SetFromDouble(double value) override;
    bool GetAsText(std::string& text) const override;
    bool GetAsInt(int32_t& value) const override;
    bool GetAsDouble(double& value) const override;
    bool SetLimits(double low, double high) override;

private:
    std::string m_value;
};

// A double rounded to a fixed number of decimals (6).
class FloatProperty : public Property {
public:
    using Property::Property;

    PropertyType GetType() const override { return FloatType; }
    bool SetFromText(const std::string& text) override;
    bool SetFromInt(int32_t value) override;
    bool SetFromDouble(double value) override;
    bool GetAsText(std::string& text) const override;
    bool GetAsInt(int32_t& value) const override;
    bool GetAsDouble(double& value) const override;
    bool SetLimits(double low, double high) override;

private:
    double m_value = 0.0;
    int32_t m_decimals = 6;
    double m_scale = 1000000.0;
};

// A 32-bit signed integer.
class IntegerProperty : public Property {
public:
    using Property::Property;

    PropertyType GetType() const override { return IntegerType; }
    bool SetFromText(const std::string& text) override;
    bool SetFromInt(int32_t value) override;
    bool SetFromDouble(double value) override;
    bool GetAsText(std::string& text) const override;
    bool GetAsInt(int32_t& value) const override;
    bool GetAsDouble(double& value) const override;

private:
    int32_t m_value = 0;
};

} // namespace ZR
