// Widget tags: a number kept on a control that tells the pages whether its
// value may be typed (WIDGET_TAG_VALUE_BOX, WIDGET_TAG_OPTION_BOX). Only a
// tag set on the object itself counts; parents and children have their own.
#pragma once
#include <QObject>

#include "app/util/value_parse.h"

void widget_tag_set(QObject* obj, int tag);
// The tag set on obj, or 0 (also for a null object).
int widget_tag_get(const QObject* obj);
