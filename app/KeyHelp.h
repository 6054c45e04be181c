#pragma once

#include <QtGlobal>

// What every key does, for people: the help over the picture and `mavle --help`
// list this table, in this order, and the manual lists its keys in the same
// order in fuller words. The words are short because the help covers the yard
// while it is shown. The keys themselves are read where they act (the crane,
// the yard, the view).
struct KeyHelp
{
    const char *keys;
    const char *action;
};

inline constexpr KeyHelp keyHelp[] = {
    {QT_TRANSLATE_NOOP("KeyHelp", "W"), QT_TRANSLATE_NOOP("KeyHelp", "drive")},
    {QT_TRANSLATE_NOOP("KeyHelp", "A / D"), QT_TRANSLATE_NOOP("KeyHelp", "steer")},
    {QT_TRANSLATE_NOOP("KeyHelp", "Q / E"), QT_TRANSLATE_NOOP("KeyHelp", "turn the upper part")},
    {QT_TRANSLATE_NOOP("KeyHelp", "R / F"), QT_TRANSLATE_NOOP("KeyHelp", "boom up / down")},
    {QT_TRANSLATE_NOOP("KeyHelp", "T / G"), QT_TRANSLATE_NOOP("KeyHelp", "jib up / down")},
    {QT_TRANSLATE_NOOP("KeyHelp", "1 / 2 / 3"), QT_TRANSLATE_NOOP("KeyHelp", "cameras")},
    {QT_TRANSLATE_NOOP("KeyHelp", "F1"), QT_TRANSLATE_NOOP("KeyHelp", "key help")},
    {QT_TRANSLATE_NOOP("KeyHelp", "P"), QT_TRANSLATE_NOOP("KeyHelp", "pause")},
    {QT_TRANSLATE_NOOP("KeyHelp", "Ctrl+N"), QT_TRANSLATE_NOOP("KeyHelp", "new yard")},
    {QT_TRANSLATE_NOOP("KeyHelp", "F11 / Esc"), QT_TRANSLATE_NOOP("KeyHelp", "full screen")},
    {QT_TRANSLATE_NOOP("KeyHelp", "Ctrl+Q"), QT_TRANSLATE_NOOP("KeyHelp", "quit")},
};
