#include "SettingsView.h"

SettingsView::SettingsView(QWidget* parent) : QWidget(parent) {}
