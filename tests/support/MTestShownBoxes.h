#pragma once

#include <QString>
#include <QStringList>

// The message boxes shown so far (and taken from the seam), each as its kind and its
// text: "Pytanie: Czy zamknąć bez zapisania zmian?", so that a test compares what the
// user was asked, and how, in one line.
QStringList takeShownBoxes();

// The question asked before a window throws away what the user changed, as takeShownBoxes() gives it.
QString discardQuestion();
