/*
 * Builds the parts of the core, takes them down in a set order, and holds the table that ties each
 * device role to its core property, device type and log texts. The constructor defines one core
 * property for each row of that table and ends with a refresh, once the properties are defined.
 * The destructor tries a full reset first, then releases what is left, and drops the callback only
 * after the devices.
 */
#include "CZRCore.h"

#include "CPluginManager.h"
#include "ConfigGroupCollection.h"
#include "CoreCallback.h"
#include "CoreErrorTexts.h"
#include "CorePropertyCollection.h"
#include "CoreRoles.h"
#include "DeviceManager.h"
#include "LogManager.h"
#include "PostedErrorQueue.h"

using zr::logging::LogError;
using zr::logging::LogInfo;

namespace {

constexpr long long defaultTimeoutMs = 5000;

} // namespace

const CZRCore::RoleSpec& CZRCore::roleSpec(Role role)
{
    // Indexed by Role, so the rows must keep the order of the enum. The last text of the
    // ImageProcessor row is null, and code that reads this field must allow for it.
    static const RoleSpec specs[RoleCount] = {
        {"Camera", ZR::CameraDevice, "Default camera set to ", "Default camera unset",
         "Default camera set to "},
        {"Shutter", ZR::ShutterDevice, "Default shutter set to ", "Default shutter unset",
         "Default shutter set to "},
        {"Focus", ZR::StageDevice, "Default stage set to ", "Default stage unset",
         "Default stage set to "},
        {"XYStage", ZR::XYStageDevice, "Default xy stage set to ", "Default xy stage unset",
         "Default xystage set to "},
        {"ImageProcessor", ZR::ImageProcessorDevice, "Default image processor set to ",
         "Default image processor unset", nullptr},
        {"SLM", ZR::SLMDevice, "Default SLM set to ", "Default SLM unset", "Default SLM set to "},
    };
    return specs[role];
}

CZRCore::CZRCore()
    : logManager_(std::make_shared<zr::LogManager>()),
      coreLogger_(logManager_->newLogger("Core")),
      timeoutMs_(defaultTimeoutMs),
      pluginManager_(std::make_shared<CPluginManager>()),
      deviceManager_(std::make_shared<zr::DeviceManager>()),
      errorTexts_(makeCoreErrorTexts()),
      postedErrors_(std::make_unique<PostedErrorQueue>()),
      configGroups_(std::make_unique<ConfigGroupCollection>()),
      callback_(std::make_unique<CoreCallback>(*this)),
      properties_(std::make_unique<CorePropertyCollection>())
{
    properties_->define("Initialize", "0", {"0", "1"});
    for (int role = 0; role < RoleCount; ++role)
        properties_->define(roleSpec(static_cast<Role>(role)).propertyName, "Undefined", {""});
    properties_->define("ChannelGroup", "", {""});
    properties_->define("TimeoutMs", std::to_string(defaultTimeoutMs), {});
    refreshCoreProperties();
}

CZRCore::~CZRCore()
{
    // reset() throws on failure, for instance when a busy device outlasts the timeout. An
    // exception leaving a destructor would end the process, so it stops here.
    try {
        reset();
    } catch (...) {
        coreLogger_(LogError, "Exception caught in CZRCore destructor.");
    }
    // Devices left by a failed reset go now, while the callback they may
    // still call during their shutdown exists.
    deviceManager_->releaseAllDevices();
    // Left to themselves, members go in reverse order of declaration, which would destroy
    // callback_ before deviceManager_. That is why the devices are released by hand above.
    callback_.reset();
    configGroups_.reset();
    properties_.reset();
    postedErrors_.reset();
    // logManager_ is declared first and so destroyed last, which keeps the logger usable here.
    coreLogger_(LogInfo, "Core session ended");
}

std::vector<std::string> CZRCore::getLoadedDevicesOfType(int type) const
{
    if (type == ZR::CoreDevice)
        return {"Core"};
    return deviceManager_->getDeviceList(type);
}

std::string CZRCore::getCoreErrorText(int code) const
{
    const auto found = errorTexts_.find(code);
    return found == errorTexts_.end() ? std::string() : found->second;
}

void CZRCore::logDeviceError(const std::string& name, const std::string& text) const
{
    coreLogger_(LogError, "Error occurred in device " + name + ": " + text);
}
