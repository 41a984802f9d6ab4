#pragma once
// The error box every part of the window shows a failure in: the core's text and
// title, with the file named where the user must learn which one stopped the work.

#include <QString>

#include "archive/failure.h"

class DialogSeam;
class QWidget;

void showErrorBox(DialogSeam& seam, QWidget* parent, const QString& text, const QString& title);
void showFailureBox(DialogSeam& seam, QWidget* parent, const archive::Failure& failure);
