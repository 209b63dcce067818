#pragma once
// Pictures and cursors by name, and colour helpers.
#include "KitTypes.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QStringView>
#include <functional>
#include <optional>

namespace kit {

// ":/chart/bitmaps/<name>.png". With a key colour, pixels of exactly that
// colour become transparent at load time. A null pixmap when absent.
QPixmap loadBitmap(QStringView name, std::optional<Color> transparentKey = std::nullopt);
// ":/chart/cursors/<name>.png" with its hot spot from the kit's table; the
// kit draws its own artwork for the cursors it knows when no such resource
// exists. The arrow cursor for an unknown name.
QCursor loadCursor(QStringView name);
// The picture the kit draws for a cursor name (null when it knows none).
QImage cursorImage(QStringView name);
// Replaces every pixel of exactly 'from' by 'to' (alpha kept).
void replaceColor(QImage& image, Color from, Color to);
// Turns every pixel of exactly the key colour transparent.
QImage applyColorKey(const QImage& image, Color key);

// Runs drop when the running application tears down: from the application
// object's destructor, before its fonts, cursors and paint devices go. The
// process-wide caches of Qt objects go this way, never in exit handlers,
// which run after the application is gone. Without an application the
// caches are simply never destroyed.
void atApplicationTeardown(std::function<void()> drop);

// One T for the running application, made at first use and destroyed when
// the application tears down (a later application gets a fresh one).
template <class T>
T& applicationCache()
{
    static T* instance = nullptr;
    if (!instance) {
        instance = new T();
        atApplicationTeardown([] {
            delete instance;
            instance = nullptr;
        });
    }
    return *instance;
}

} // namespace kit
