#pragma once

#include <QtGlobal>

// The words of the desktop entry (data/mavle.desktop) and of the AppStream
// metadata (data/invalid.mavle.Mavle.metainfo.xml), in English as the files
// carry them. They are translated with the program's own texts, so that one
// file holds every German word; the files carry the translations beside
// the English, and DesktopFilesTest holds them to these.
struct DesktopText
{
    // Where the text goes: a key of the desktop entry ("Comment"), or an
    // element of the AppStream metadata ("summary", "p").
    const char *field;
    const char *text;
};

inline constexpr DesktopText desktopTexts[] = {
    {"Name", QT_TRANSLATE_NOOP("Desktop", "Mavle")},
    {"GenericName", QT_TRANSLATE_NOOP("Desktop", "Scrap Yard Crane")},
    {"Comment", QT_TRANSLATE_NOOP("Desktop", "Drive a crane through a scrap yard and drop cars into the compactor")},
    {"Keywords", QT_TRANSLATE_NOOP("Desktop", "crane;scrap;yard;compactor;3D;")},
    {"summary", QT_TRANSLATE_NOOP("Desktop", "Drive a crane through a scrap yard and crush a car")},
    {"p", QT_TRANSLATE_NOOP("Desktop",
                            "Mavle is a small 3D game: drive a yellow mobile crane around a scrap yard, lower its "
                            "hook onto the grey car's roof to pick the car up, carry it over the compactor and drop "
                            "it in to have it crushed.")},
    {"p", QT_TRANSLATE_NOOP("Desktop",
                            "It is played with the keyboard or a game controller, with sound, against the clock. A "
                            "panel over the picture lists the keys and tells which camera is active, what the car is "
                            "doing and how long the round has taken. Three cameras follow the action, the game can "
                            "be paused, started over and played full screen.")},
};
