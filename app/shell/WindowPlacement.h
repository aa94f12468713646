// Where the main window opens: its designed size where the screen has room,
// else the screen's available area; the last size and place where that
// screen is still there.
#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

#include <optional>

// The window's first geometry. screens are the available areas (without
// panels and docks), the primary one first; saved is the geometry the
// window had when it last closed. The window never comes out larger than
// the screen it opens on, and lies wholly on it.
QRect placeWindow(const QSize& designed, const std::optional<QRect>& saved,
                  const QList<QRect>& screens);

// For the window: its first geometry from the screens there are and the
// remembered one, and the geometry to remember when it closes.
class WindowPlacement : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE QRect initial(const QSize& designed) const;
    Q_INVOKABLE void remember(const QRect& geometry);
};
