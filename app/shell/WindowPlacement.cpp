/*
 * Works out the window's first rectangle and stores its last one in the settings. initial()
 * gathers the screens and the stored value, then leaves the decision to placeWindow(), which works
 * on plain rectangles and so needs no display.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <algorithm>

namespace {

const char* const GeometryKey = "window/geometry";

// size no larger than area, moved wholly into it.
QRect fitInto(const QRect& area, QPoint topLeft, QSize size)
{
    // The size is cut first, since std::clamp needs an upper bound that is not below the lower
    // one. For a 1000 wide window on a 1920 wide area at 0, x = 1500 becomes 920.
    size = size.boundedTo(area.size());
    topLeft.setX(std::clamp(topLeft.x(), area.left(), area.left() + area.width() - size.width()));
    topLeft.setY(std::clamp(topLeft.y(), area.top(), area.top() + area.height() - size.height()));
    return QRect(topLeft, size);
}

} // namespace

QRect placeWindow(const QSize& designed, const std::optional<QRect>& saved,
                  const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return QRect(QPoint(0, 0), designed);
    if (saved && saved->isValid()) {
        for (const QRect& screen : screens) {
            // The centre picks the screen, so a window hanging partly over an edge still returns
            // to where most people would look for it.
            if (screen.contains(saved->center()))
                return fitInto(screen, saved->topLeft(), saved->size());
        }
    }
    const QRect& primary = screens.first();
    const QSize size = designed.boundedTo(primary.size());
    return fitInto(
        primary,
        primary.topLeft()
            + QPoint((primary.width() - size.width()) / 2, (primary.height() - size.height()) / 2),
        size);
}

QRect WindowPlacement::initial(const QSize& designed) const
{
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens << primary->availableGeometry();
    // The primary screen must stay first: placeWindow() falls back to it.
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            screens << screen->availableGeometry();
    }
    const QVariant saved = QSettings().value(GeometryKey);
    return placeWindow(
        designed, saved.isValid() ? std::optional<QRect>(saved.toRect()) : std::nullopt, screens);
}

void WindowPlacement::remember(const QRect& geometry)
{
    QSettings().setValue(GeometryKey, geometry);
}
