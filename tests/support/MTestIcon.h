#pragma once

#include <QIcon>
#include <QSize>
#include <QStringList>

class QWidget;

// How many pixels of `icon` drawn at `size` are not transparent: 0 also for an icon
// made of a file that is not there, which is not null but has no picture to draw.
int drawnPixels(const QIcon& icon, const QSize& size);

// What under `widget` (itself included) has an icon that draws nothing at the size it is
// shown at: actions, buttons and the tiles of icon lists, each as "where: text". Empty
// when every picture draws.
QStringList blankIcons(QWidget* widget, const QString& where);
