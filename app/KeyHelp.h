#pragma once

#include <QtGlobal>

// What every key does, for people: the help over the picture, `mavle --help`
// and the manual all list this table, in this order. The keys themselves are
// read where they act (the crane, the yard, the view).
struct KeyHelp
{
    const char *keys;
    const char *action;
};

inline constexpr KeyHelp keyHelp[] = {
    {QT_TRANSLATE_NOOP("KeyHelp", "W"), QT_TRANSLATE_NOOP("KeyHelp", "drive")},
    {QT_TRANSLATE_NOOP("KeyHelp", "A / D"), QT_TRANSLATE_NOOP("KeyHelp", "steer")},
    {QT_TRANSLATE_NOOP("KeyHelp", "Q / E"), QT_TRANSLATE_NOOP("KeyHelp", "slew: turn the crane's upper part")},
    {QT_TRANSLATE_NOOP("KeyHelp", "R / F"), QT_TRANSLATE_NOOP("KeyHelp", "boom up and down")},
    {QT_TRANSLATE_NOOP("KeyHelp", "T / G"), QT_TRANSLATE_NOOP("KeyHelp", "jib up and down")},
    {QT_TRANSLATE_NOOP("KeyHelp", "1 / 2 / 3"), QT_TRANSLATE_NOOP("KeyHelp", "camera: overview / front / chase")},
    {QT_TRANSLATE_NOOP("KeyHelp", "F1"), QT_TRANSLATE_NOOP("KeyHelp", "show or hide this help")},
    {QT_TRANSLATE_NOOP("KeyHelp", "P"), QT_TRANSLATE_NOOP("KeyHelp", "pause and resume")},
    {QT_TRANSLATE_NOOP("KeyHelp", "Ctrl+N"), QT_TRANSLATE_NOOP("KeyHelp", "new yard")},
    {QT_TRANSLATE_NOOP("KeyHelp", "F11 / Esc"), QT_TRANSLATE_NOOP("KeyHelp", "full screen / leave full screen")},
    {QT_TRANSLATE_NOOP("KeyHelp", "Ctrl+Q"), QT_TRANSLATE_NOOP("KeyHelp", "quit")},
};
