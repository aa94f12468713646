# Chooses the Qt major version for the whole tree: -DLUCIVO_QT=5, 6 or auto
# (Qt 6 when it is found with every module below, else Qt 5.15). Every target
# links the versionless Qt:: targets, so this is the one place that names a
# version and lists the modules.
set(LUCIVO_QT 5 CACHE STRING "Qt major version: 5, 6 or auto")
set_property(CACHE LUCIVO_QT PROPERTY STRINGS 5 6 auto)

set(LUCIVO_QT_MODULES Core Gui Network Qml Quick QuickControls2 SerialPort Test LinguistTools)

if(LUCIVO_QT STREQUAL "auto")
  find_package(Qt6 6.4 QUIET COMPONENTS ${LUCIVO_QT_MODULES})
  if(Qt6_FOUND)
    set(LUCIVO_QT_MAJOR 6)
  else()
    set(LUCIVO_QT_MAJOR 5)
  endif()
elseif(LUCIVO_QT STREQUAL "5" OR LUCIVO_QT STREQUAL "6")
  set(LUCIVO_QT_MAJOR ${LUCIVO_QT})
else()
  message(FATAL_ERROR "LUCIVO_QT must be 5, 6 or auto, not \"${LUCIVO_QT}\"")
endif()

if(LUCIVO_QT_MAJOR EQUAL 6)
  find_package(Qt6 6.4 REQUIRED COMPONENTS ${LUCIVO_QT_MODULES})
else()
  find_package(Qt5 5.15 REQUIRED COMPONENTS ${LUCIVO_QT_MODULES})
endif()
message(STATUS "Lucivo builds with Qt ${LUCIVO_QT_MAJOR}")
