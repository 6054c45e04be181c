<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Antialiasing</name>
    <message>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <source>multisampling, %1 samples</source>
        <translation>Multisampling, %1 Samples</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>The platform plugin to use (xcb, wayland, ...).</source>
        <translation>Das zu verwendende Plattform-Plugin (xcb, wayland, ...).</translation>
    </message>
    <message>
        <source>Where to look for platform plugins.</source>
        <translation>Wo nach Plattform-Plugins gesucht wird.</translation>
    </message>
    <message>
        <source>The platform theme to use.</source>
        <translation>Das zu verwendende Plattform-Design.</translation>
    </message>
    <message>
        <source>An extra plugin to load, such as an input device.</source>
        <translation>Ein zusätzlich zu ladendes Plugin, etwa für ein Eingabegerät.</translation>
    </message>
    <message>
        <source>The X display to use (X11 only).</source>
        <translation>Das zu verwendende X-Display (nur X11).</translation>
    </message>
    <message>
        <source>The main window&apos;s geometry (X11 only).</source>
        <translation>Die Geometrie des Hauptfensters (nur X11).</translation>
    </message>
    <message>
        <source>The main window&apos;s geometry.</source>
        <translation>Die Geometrie des Hauptfensters.</translation>
    </message>
    <message>
        <source>The main window&apos;s icon.</source>
        <translation>Das Symbol des Hauptfensters.</translation>
    </message>
    <message>
        <source>The main window&apos;s title.</source>
        <translation>Der Titel des Hauptfensters.</translation>
    </message>
    <message>
        <source>The instance name for the window manager (X11 only).</source>
        <translation>Der Instanzname für den Fenstermanager (nur X11).</translation>
    </message>
    <message>
        <source>The X visual to use (X11 only).</source>
        <translation>Das zu verwendende X-Visual (nur X11).</translation>
    </message>
    <message>
        <source>Restores the application from an earlier session.</source>
        <translation>Stellt das Programm aus einer früheren Sitzung wieder her.</translation>
    </message>
    <message>
        <source>The widget style.</source>
        <translation>Der Stil der Bedienelemente.</translation>
    </message>
    <message>
        <source>A style sheet for the widgets.</source>
        <translation>Ein Stylesheet für die Bedienelemente.</translation>
    </message>
    <message>
        <source>Enables the QML/JavaScript debugger.</source>
        <translation>Schaltet den QML/JavaScript-Debugger ein.</translation>
    </message>
    <message>
        <source>Lays the widgets out from right to left.</source>
        <translation>Ordnet die Bedienelemente von rechts nach links an.</translation>
    </message>
    <message>
        <source>Prints how many widgets were left at exit.</source>
        <translation>Gibt beim Beenden aus, wie viele Bedienelemente übrig waren.</translation>
    </message>
    <message>
        <source>Never grabs the mouse or the keyboard (X11 only).</source>
        <translation>Belegt Maus und Tastatur nie exklusiv (nur X11).</translation>
    </message>
    <message>
        <source>Grabs even under a debugger (X11 only).</source>
        <translation>Belegt Maus und Tastatur auch unter einem Debugger exklusiv (nur X11).</translation>
    </message>
    <message>
        <source>Qt&apos;s option &apos;-%1&apos; takes its value as the next argument.</source>
        <translation>Qts Option „-%1“ erwartet ihren Wert als nächstes Argument.</translation>
    </message>
    <message>
        <source>Drive a crane through a scrap yard, pick up the car and drop it into the compactor.</source>
        <translation>Fahre einen Kran über einen Schrottplatz, nimm das Auto auf und lass es in die Schrottpresse fallen.</translation>
    </message>
    <message>
        <source>Start without the hook guide and the hook&apos;s distance (H shows them).</source>
        <translation>Startet ohne Hakenlot und Hakenabstand (H blendet sie ein).</translation>
    </message>
    <message>
        <source>Start with the default choices and forget the saved ones.</source>
        <translation>Startet mit den Standardeinstellungen und vergisst die gespeicherten.</translation>
    </message>
    <message>
        <source>Prints what OpenGL the program finds here, then exits.</source>
        <translation>Gibt aus, welches OpenGL das Programm hier vorfindet, und beendet sich.</translation>
    </message>
    <message>
        <source>Keys:</source>
        <translation>Tasten:</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unerwartetes Argument „%1“.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.
</source>
        <translation>Mehr dazu mit „%1 --help“.
</translation>
    </message>
    <message>
        <source>Draw the yard without shadows for this run.</source>
        <translation>Zeichnet den Schrottplatz in diesem Lauf ohne Schatten.</translation>
    </message>
    <message>
        <source>Draw without smoothing the edges: faster, with jagged edges.</source>
        <translation>Zeichnet ohne Kantenglättung: schneller, mit gezackten Kanten.</translation>
    </message>
    <message>
        <source>Run without sound: the audio output is not opened.</source>
        <translation>Ohne Ton spielen: die Tonausgabe wird nicht geöffnet.</translation>
    </message>
    <message>
        <source>Prints what audio output the program finds here, then exits.</source>
        <translation>Gibt aus, welche Tonausgabe das Programm hier findet, und beendet sich.</translation>
    </message>
    <message>
        <source>Game controller:</source>
        <translation>Gamepad:</translation>
    </message>
    <message>
        <source>Start with a yard of N cars, from 1 to %1.</source>
        <translation>Mit einem Platz von N Autos beginnen, von 1 bis %1.</translation>
    </message>
    <message>
        <source>--cars takes a number of cars from 1 to %1.</source>
        <translation>--cars nimmt eine Anzahl Autos von 1 bis %1.</translation>
    </message>
    <message>
        <source>Record the run into FILE, to play it again with --replay.</source>
        <translation>Die Runde in DATEI aufzeichnen, um sie mit --replay wieder abzuspielen.</translation>
    </message>
    <message>
        <source>Play the run recorded in FILE; the crane&apos;s keys do nothing.</source>
        <translation>Die in DATEI aufgezeichnete Runde abspielen; die Tasten des Krans bewirken nichts.</translation>
    </message>
    <message>
        <source>Play the best round kept of the yard of N cars.</source>
        <translation>Die beste aufbewahrte Runde des Platzes mit N Autos abspielen.</translation>
    </message>
    <message>
        <source>--replay and --replay-best cannot go together.</source>
        <translation>--replay und --replay-best gehen nicht zusammen.</translation>
    </message>
    <message>
        <source>A replay cannot be recorded: --record goes without --replay.</source>
        <translation>Eine Wiedergabe lässt sich nicht aufzeichnen: --record geht nur ohne --replay.</translation>
    </message>
    <message>
        <source>Cannot record to &apos;%1&apos;: it is no file.</source>
        <translation>Kann nicht nach „%1“ aufzeichnen: das ist keine Datei.</translation>
    </message>
    <message>
        <source>Cannot record to &apos;%1&apos;: %2</source>
        <translation>Kann nicht nach „%1“ aufzeichnen: %2</translation>
    </message>
    <message>
        <source>--replay-best takes a number of cars from 1 to %1.</source>
        <translation>--replay-best erwartet eine Anzahl Autos von 1 bis %1.</translation>
    </message>
    <message>
        <source>No best round of a yard of %1 cars is kept yet (%2).</source>
        <translation>Für einen Platz mit %1 Autos ist noch keine beste Runde aufbewahrt (%2).</translation>
    </message>
    <message>
        <source>%1: %2; it plays as far as it goes.</source>
        <translation>%1: %2; sie wird so weit abgespielt, wie sie reicht.</translation>
    </message>
    <message>
        <source>%1: Cannot record to &apos;%2&apos;: %3
</source>
        <translation>%1: Kann nicht nach „%2“ aufzeichnen: %3
</translation>
    </message>
</context>
<context>
    <name>Controls</name>
    <message>
        <source>drive</source>
        <translation>Fahren</translation>
    </message>
    <message>
        <source>steer</source>
        <translation>Lenken</translation>
    </message>
    <message>
        <source>turn the upper part</source>
        <translation>Oberwagen drehen</translation>
    </message>
    <message>
        <source>boom up / down</source>
        <translation>Ausleger heben / senken</translation>
    </message>
    <message>
        <source>jib up / down</source>
        <translation>Spitze heben / senken</translation>
    </message>
    <message>
        <source>cameras</source>
        <translation>Kameras</translation>
    </message>
    <message>
        <source>turn the view</source>
        <translation>Ansicht drehen</translation>
    </message>
    <message>
        <source>zoom</source>
        <translation>Zoomen</translation>
    </message>
    <message>
        <source>Right drag</source>
        <translation>Rechts ziehen</translation>
    </message>
    <message>
        <source>move the view</source>
        <translation>Ansicht verschieben</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Pos1</translation>
    </message>
    <message>
        <source>view back</source>
        <translation>Ansicht zurück</translation>
    </message>
    <message>
        <source>hook guide</source>
        <translation>Hakenlot</translation>
    </message>
    <message>
        <source>key help</source>
        <translation>Tastenhilfe</translation>
    </message>
    <message>
        <source>pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>new yard</source>
        <translation>Neuer Schrottplatz</translation>
    </message>
    <message>
        <source>save picture</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>full screen</source>
        <translation>Vollbild</translation>
    </message>
    <message>
        <source>quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>sound on / off</source>
        <translation>Ton an / aus</translation>
    </message>
    <message>
        <source>Shift</source>
        <translation>Umschalt</translation>
    </message>
    <message>
        <source>crane keys at 1/4 rate</source>
        <translation>Krantasten mit 1/4 Tempo</translation>
    </message>
    <message>
        <source>Left stick</source>
        <translation>Linker Stick</translation>
    </message>
    <message>
        <source>drive (up) / steer</source>
        <translation>Fahren (vor) / Lenken</translation>
    </message>
    <message>
        <source>Right stick</source>
        <translation>Rechter Stick</translation>
    </message>
    <message>
        <source>turn / boom (push: down)</source>
        <translation>Drehen / Ausleger (vor: ab)</translation>
    </message>
    <message>
        <source>RT / LT</source>
        <translation>RT / LT</translation>
    </message>
    <message>
        <source>D-pad left / up / right</source>
        <translation>Steuerkreuz links / oben / rechts</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Druck</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Auf</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Ab</translation>
    </message>
    <message>
        <source>Ctrl+%1</source>
        <translation>Strg+%1</translation>
    </message>
    <message>
        <source>Arrows</source>
        <translation>Pfeiltasten</translation>
    </message>
    <message>
        <source>drag</source>
        <translation>Ziehen</translation>
    </message>
    <message>
        <source>wheel</source>
        <translation>Mausrad</translation>
    </message>
    <message>
        <source>preferences</source>
        <translation>Einstellungen</translation>
    </message>
</context>
<context>
    <name>Desktop</name>
    <message>
        <source>Mavle</source>
        <translation>Mavle</translation>
    </message>
    <message>
        <source>Scrap Yard Crane</source>
        <translation>Schrottplatz-Kran</translation>
    </message>
    <message>
        <source>Drive a crane through a scrap yard and drop cars into the compactor</source>
        <translation>Einen Kran über einen Schrottplatz fahren und Autos in die Schrottpresse werfen</translation>
    </message>
    <message>
        <source>crane;scrap;yard;compactor;3D;</source>
        <translation>Kran;Schrott;Schrottplatz;Schrottpresse;3D;</translation>
    </message>
    <message>
        <source>Drive a crane through a scrap yard and crush a car</source>
        <translation>Einen Kran über einen Schrottplatz fahren und ein Auto pressen</translation>
    </message>
    <message>
        <source>Mavle is a small 3D game: drive a yellow mobile crane around a scrap yard, lower its hook onto the grey car&apos;s roof to pick the car up, carry it over the compactor and drop it in to have it crushed.</source>
        <translation>Mavle ist ein kleines 3D-Spiel: Fahre einen gelben Mobilkran über einen Schrottplatz, senke seinen Haken auf das Dach des grauen Autos, um es aufzunehmen, trage es über die Schrottpresse und lass es hineinfallen, damit es gepresst wird.</translation>
    </message>
    <message>
        <source>It is played with the keyboard or a game controller, with sound, against the clock. A panel over the picture lists the keys and tells which camera is active, what the car is doing and how long the round has taken. Three cameras follow the action, the game can be paused, started over and played full screen.</source>
        <translation>Gespielt wird mit der Tastatur oder einem Gamepad, mit Ton und gegen die Uhr. Eine Tafel über dem Bild nennt die Tasten und zeigt, welche Kamera aktiv ist, was das Auto gerade tut und wie lange die Runde schon dauert. Drei Kameras verfolgen das Geschehen; das Spiel lässt sich anhalten, neu beginnen und im Vollbild spielen.</translation>
    </message>
</context>
<context>
    <name>DiffuseShader</name>
    <message>
        <source>A variant of the shading program does not build here: %1</source>
        <translation>Eine Variante des Schattierungsprogramms lässt sich hier nicht bauen: %1</translation>
    </message>
</context>
<context>
    <name>DisplayCheck</name>
    <message>
        <source>X11 (DISPLAY is not set)</source>
        <translation>X11 (DISPLAY ist nicht gesetzt)</translation>
    </message>
    <message>
        <source>Wayland (WAYLAND_DISPLAY is not set, and there is no wayland-0 in XDG_RUNTIME_DIR)</source>
        <translation>Wayland (WAYLAND_DISPLAY ist nicht gesetzt, und in XDG_RUNTIME_DIR gibt es kein wayland-0)</translation>
    </message>
    <message>
        <source>Mavle needs a graphical desktop and found none: it tried %1.</source>
        <translation>Mavle braucht eine grafische Arbeitsumgebung und hat keine gefunden. Versucht wurde %1.</translation>
    </message>
    <message>
        <source> and </source>
        <translation> und </translation>
    </message>
</context>
<context>
    <name>GLFailure</name>
    <message>
        <source>Mavle cannot run here: it needs OpenGL 2.1 with GLSL 1.20.</source>
        <translation>Mavle kann hier nicht laufen: Es braucht OpenGL 2.1 mit GLSL 1.20.</translation>
    </message>
    <message>
        <source>Found: %1</source>
        <translation>Gefunden: %1</translation>
    </message>
    <message>
        <source>Mavle: no usable OpenGL</source>
        <translation>Mavle: kein brauchbares OpenGL</translation>
    </message>
</context>
<context>
    <name>GLInfo</name>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>OpenGL version</source>
        <translation>OpenGL-Version</translation>
    </message>
    <message>
        <source>OpenGL renderer</source>
        <translation>OpenGL-Renderer</translation>
    </message>
    <message>
        <source>OpenGL vendor</source>
        <translation>OpenGL-Hersteller</translation>
    </message>
    <message>
        <source>GLSL version</source>
        <translation>GLSL-Version</translation>
    </message>
    <message>
        <source>Platform</source>
        <translation>Plattform</translation>
    </message>
    <message>
        <source>OpenGL: no context could be made on %1</source>
        <translation>OpenGL: Auf %1 ließ sich kein Kontext anlegen</translation>
    </message>
    <message>
        <source>Antialiasing</source>
        <translation>Kantenglättung</translation>
    </message>
    <message>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <source>on, %1 cascades of %2 x %2</source>
        <translation>an, %1 Kaskaden zu je %2 x %2</translation>
    </message>
    <message>
        <source>unavailable on this OpenGL</source>
        <translation>mit diesem OpenGL nicht verfügbar</translation>
    </message>
    <message>
        <source>Shadows</source>
        <translation>Schatten</translation>
    </message>
    <message>
        <source>Moving picture</source>
        <translation>Bewegtes Bild</translation>
    </message>
    <message>
        <source>Still picture</source>
        <translation>Stehendes Bild</translation>
    </message>
</context>
<context>
    <name>GLWidget</name>
    <message>
        <source>%1; its shaders do not compile or link</source>
        <translation>%1; seine Shader lassen sich nicht übersetzen oder binden</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>OpenGL %1 with GLSL %2, renderer %3</source>
        <translation>OpenGL %1 mit GLSL %2, Renderer %3</translation>
    </message>
    <message>
        <source>no OpenGL context could be made for the window</source>
        <translation>für das Fenster ließ sich kein OpenGL-Kontext anlegen</translation>
    </message>
</context>
<context>
    <name>HelpOverlay</name>
    <message>
        <source>overview</source>
        <translation>Übersicht</translation>
    </message>
    <message>
        <source>front</source>
        <translation>vorn</translation>
    </message>
    <message>
        <source>chase</source>
        <translation>Verfolger</translation>
    </message>
    <message>
        <source>waiting on the ground</source>
        <translation>wartet am Boden</translation>
    </message>
    <message>
        <source>on the hook</source>
        <translation>am Haken</translation>
    </message>
    <message>
        <source>in the compactor</source>
        <translation>in der Presse</translation>
    </message>
    <message>
        <source>crushed</source>
        <translation>gepresst</translation>
    </message>
    <message>
        <source>Paused (P resumes)</source>
        <translation>Pause (P: weiter)</translation>
    </message>
    <message>
        <source>Hook: %1 from the roof (picks up under %2)</source>
        <translation>Haken: %1 zum Dach (nimmt auf unter %2)</translation>
    </message>
    <message>
        <source>Hook: %1 from the compactor (drops under %2)</source>
        <translation>Haken: %1 zur Presse (setzt ab unter %2)</translation>
    </message>
    <message>
        <source>Picture saved: %1</source>
        <translation>Bild gespeichert: %1</translation>
    </message>
    <message>
        <source>Picture not saved: cannot write into %1</source>
        <translation>Bild nicht gespeichert: kein Schreibzugriff auf %1</translation>
    </message>
    <message>
        <source>Picture not saved: the disk of %1 is full</source>
        <translation>Bild nicht gespeichert: Der Datenträger von %1 ist voll</translation>
    </message>
    <message>
        <source>Picture not saved: %1</source>
        <translation>Bild nicht gespeichert: %1</translation>
    </message>
    <message>
        <source>Camera: %1</source>
        <translation>Kamera: %1</translation>
    </message>
    <message>
        <source>Car: %1</source>
        <translation>Auto: %1</translation>
    </message>
    <message>
        <source>Ctrl+N starts a new yard</source>
        <translation>Strg+N: neuer Schrottplatz</translation>
    </message>
    <message>
        <source>Time: %1 s</source>
        <translation>Zeit: %1 s</translation>
    </message>
    <message>
        <source>Best: %1 s, cars crushed: %2</source>
        <translation>Bestzeit: %1 s, gepresste Autos: %2</translation>
    </message>
    <message>
        <source>Time: %1 s. Ctrl+N: next yard</source>
        <translation>Zeit: %1 s. Strg+N: nächster Platz</translation>
    </message>
    <message>
        <source>Cars crushed: %1 of %2</source>
        <translation>Autos gepresst: %1 von %2</translation>
    </message>
    <message>
        <source>The compactor is busy: wait with the car</source>
        <translation>Die Presse ist belegt: mit dem Auto warten</translation>
    </message>
    <message>
        <source>Replay ended (%1)</source>
        <translation>Wiedergabe beendet (%1)</translation>
    </message>
    <message>
        <source>Replay: %1 of %2</source>
        <translation>Wiedergabe: %1 von %2</translation>
    </message>
</context>
<context>
    <name>InputRouter</name>
    <message>
        <source>Game controllers cannot be used: %1</source>
        <translation>Gamepads sind nicht nutzbar: %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Mavle</source>
        <translation>Mavle</translation>
    </message>
</context>
<context>
    <name>PictureFile</name>
    <message>
        <source>the picture cannot be made into a PNG</source>
        <translation>das Bild lässt sich nicht als PNG schreiben</translation>
    </message>
</context>
<context>
    <name>PictureTarget</name>
    <message>
        <source>The smoothed picture cannot be drawn on this OpenGL (framebuffer status 0x%1): its edges are not smoothed.</source>
        <translation>Das geglättete Bild kann mit diesem OpenGL nicht gezeichnet werden (Framebuffer-Status 0x%1): Seine Kanten werden nicht geglättet.</translation>
    </message>
</context>
<context>
    <name>PreferencesWindow</name>
    <message>
        <source>drive</source>
        <translation>Fahren</translation>
    </message>
    <message>
        <source>steer left</source>
        <translation>Nach links lenken</translation>
    </message>
    <message>
        <source>steer right</source>
        <translation>Nach rechts lenken</translation>
    </message>
    <message>
        <source>turn the upper part left</source>
        <translation>Oberwagen nach links drehen</translation>
    </message>
    <message>
        <source>turn the upper part right</source>
        <translation>Oberwagen nach rechts drehen</translation>
    </message>
    <message>
        <source>boom up</source>
        <translation>Ausleger heben</translation>
    </message>
    <message>
        <source>boom down</source>
        <translation>Ausleger senken</translation>
    </message>
    <message>
        <source>jib up</source>
        <translation>Spitze heben</translation>
    </message>
    <message>
        <source>jib down</source>
        <translation>Spitze senken</translation>
    </message>
    <message>
        <source>crane keys at 1/4 rate</source>
        <translation>Krantasten mit 1/4 Tempo</translation>
    </message>
    <message>
        <source>overview camera</source>
        <translation>Übersichtskamera</translation>
    </message>
    <message>
        <source>front camera</source>
        <translation>Frontkamera</translation>
    </message>
    <message>
        <source>chase camera</source>
        <translation>Verfolgerkamera</translation>
    </message>
    <message>
        <source>turn the view left</source>
        <translation>Ansicht nach links drehen</translation>
    </message>
    <message>
        <source>turn the view right</source>
        <translation>Ansicht nach rechts drehen</translation>
    </message>
    <message>
        <source>turn the view up</source>
        <translation>Ansicht nach oben drehen</translation>
    </message>
    <message>
        <source>turn the view down</source>
        <translation>Ansicht nach unten drehen</translation>
    </message>
    <message>
        <source>zoom in</source>
        <translation>Heranzoomen</translation>
    </message>
    <message>
        <source>zoom out</source>
        <translation>Wegzoomen</translation>
    </message>
    <message>
        <source>view back</source>
        <translation>Ansicht zurück</translation>
    </message>
    <message>
        <source>hook guide</source>
        <translation>Hakenlot</translation>
    </message>
    <message>
        <source>key help</source>
        <translation>Tastenhilfe</translation>
    </message>
    <message>
        <source>pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>sound on / off</source>
        <translation>Ton an / aus</translation>
    </message>
    <message>
        <source>new yard</source>
        <translation>Neuer Schrottplatz</translation>
    </message>
    <message>
        <source>save picture</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>full screen on / off</source>
        <translation>Vollbild an / aus</translation>
    </message>
    <message>
        <source>leave full screen</source>
        <translation>Vollbild verlassen</translation>
    </message>
    <message>
        <source>preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Mavle Preferences</source>
        <translation>Mavle-Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Sound</source>
        <translation>&amp;Ton</translation>
    </message>
    <message>
        <source>&amp;Picture</source>
        <translation>&amp;Bild</translation>
    </message>
    <message>
        <source>&amp;Keys</source>
        <translation>T&amp;asten</translation>
    </message>
    <message>
        <source>&amp;Game controller</source>
        <translation>&amp;Controller</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>&amp;Mute the sound</source>
        <translation>Ton st&amp;umm</translation>
    </message>
    <message>
        <source>&amp;Volume:</source>
        <translation>&amp;Lautstärke:</translation>
    </message>
    <message>
        <source>Sha&amp;dows</source>
        <translation>Schatte&amp;n</translation>
    </message>
    <message>
        <source>Smooth &amp;edges</source>
        <translation>&amp;Glatte Kanten</translation>
    </message>
    <message>
        <source>Hook g&amp;uide and the hook&apos;s distance</source>
        <translation>Haken&amp;lot und Abstand des Hakens</translation>
    </message>
    <message>
        <source>Key &amp;help, also at start</source>
        <translation>Tasten&amp;hilfe, auch beim Start</translation>
    </message>
    <message>
        <source>Click an &amp;action, or choose it and press Enter, then press its new key. Esc gives up.</source>
        <translation>Eine A&amp;ktion anklicken oder wählen und Eingabe drücken, dann ihre neue Taste drücken. Esc bricht ab.</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Tasten</translation>
    </message>
    <message>
        <source>&amp;Restore defaults</source>
        <translation>Standard &amp;wiederherstellen</translation>
    </message>
    <message>
        <source>A game controller plugged in works at once, laid out like this:</source>
        <translation>Ein angeschlossener Controller wirkt sofort, mit dieser Belegung:</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Controller</translation>
    </message>
    <message>
        <source>Press a key…</source>
        <translation>Taste drücken …</translation>
    </message>
    <message>
        <source>Press the new key for “%1”; Esc gives up.</source>
        <translation>Die neue Taste für „%1“ drücken; Esc bricht ab.</translation>
    </message>
    <message>
        <source>“%1” keeps its keys.</source>
        <translation>„%1“ behält seine Tasten.</translation>
    </message>
    <message>
        <source>%1 is already the key of “%2”: “%3” keeps its keys.</source>
        <translation>%1 ist schon die Taste von „%2“: „%3“ behält seine Tasten.</translation>
    </message>
    <message>
        <source>“%1” is now on %2.</source>
        <translation>„%1“ liegt jetzt auf %2.</translation>
    </message>
    <message>
        <source>Every action has its keys from the start again.</source>
        <translation>Jede Aktion hat wieder ihre Tasten vom Start.</translation>
    </message>
</context>
<context>
    <name>Renderer</name>
    <message>
        <source>%1 while its frames keep within their time, else off</source>
        <translation>%1, solange die Bilder in ihrer Zeit bleiben, sonst aus</translation>
    </message>
    <message>
        <source>as it moves</source>
        <translation>wie in Bewegung</translation>
    </message>
    <message>
        <source>refined, %1 jittered samples a pixel</source>
        <translation>verfeinert, %1 versetzte Samples je Pixel</translation>
    </message>
</context>
<context>
    <name>RunRecord</name>
    <message>
        <source>the file is empty</source>
        <translation>die Datei ist leer</translation>
    </message>
    <message>
        <source>not a Mavle run record</source>
        <translation>keine Aufzeichnung einer Mavle-Runde</translation>
    </message>
    <message>
        <source>the record is cut off in its header</source>
        <translation>die Aufzeichnung bricht in ihrem Kopf ab</translation>
    </message>
    <message>
        <source>format version 0 is no record format</source>
        <translation>Formatversion 0 ist kein Aufzeichnungsformat</translation>
    </message>
    <message>
        <source>written in record format %1, newer than this program&apos;s %2</source>
        <translation>im Aufzeichnungsformat %1 geschrieben, neuer als das dieses Programms (%2)</translation>
    </message>
    <message>
        <source>a yard of %1 cars, where a yard has 1 to %2</source>
        <translation>ein Platz mit %1 Autos, wo ein Platz 1 bis %2 hat</translation>
    </message>
    <message>
        <source>%1 controls a frame, where this program has %2</source>
        <translation>%1 Steuerungen je Bild, wo dieses Programm %2 hat</translation>
    </message>
    <message>
        <source>a program version of %1 bytes, longer than %2</source>
        <translation>eine Programmversion von %1 Bytes, länger als %2</translation>
    </message>
    <message>
        <source>frame %1: %2</source>
        <translation>Bild %1: %2</translation>
    </message>
    <message>
        <source>the record is cut off in frame %1</source>
        <translation>die Aufzeichnung bricht in Bild %1 ab</translation>
    </message>
    <message>
        <source>an unknown kind of frame (%1)</source>
        <translation>eine unbekannte Art von Bild (%1)</translation>
    </message>
    <message>
        <source>a frame time of %1 ms</source>
        <translation>eine Bilddauer von %1 ms</translation>
    </message>
    <message>
        <source>unknown flags %1</source>
        <translation>unbekannte Kennzeichen %1</translation>
    </message>
    <message>
        <source>a control beyond the %1 this program has</source>
        <translation>eine Steuerung jenseits der %1 dieses Programms</translation>
    </message>
    <message>
        <source>a control at %1, outside 0 to 1</source>
        <translation>eine Steuerung bei %1, außerhalb von 0 bis 1</translation>
    </message>
    <message>
        <source>a camera motion of %1</source>
        <translation>eine Kamerabewegung von %1</translation>
    </message>
    <message>
        <source>commands %1 that this program does not have</source>
        <translation>Befehle %1, die dieses Programm nicht kennt</translation>
    </message>
    <message>
        <source>a new yard of %1 cars, where a yard has 1 to %2</source>
        <translation>ein neuer Platz mit %1 Autos, wo ein Platz 1 bis %2 hat</translation>
    </message>
    <message>
        <source>a folder, not a record</source>
        <translation>ein Ordner, keine Aufzeichnung</translation>
    </message>
    <message>
        <source>the record holds no frame</source>
        <translation>die Aufzeichnung enthält kein Bild</translation>
    </message>
    <message>
        <source>The record %1 stops here, the run goes on: %2</source>
        <translation>Die Aufzeichnung %1 endet hier, die Runde geht weiter: %2</translation>
    </message>
</context>
<context>
    <name>RunRecorder</name>
    <message>
        <source>The best rounds cannot be kept in %1: %2</source>
        <translation>Die besten Runden können nicht in %1 aufbewahrt werden: %2</translation>
    </message>
    <message>
        <source>The best round cannot be kept in %1: %2</source>
        <translation>Die beste Runde kann nicht in %1 aufbewahrt werden: %2</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Cannot forget the settings in %1; starting with the defaults.</source>
        <translation>Die Einstellungen in %1 lassen sich nicht löschen; Start mit den Standardwerten.</translation>
    </message>
    <message>
        <source>Cannot read the settings in %1; starting with the defaults.</source>
        <translation>Die Einstellungen in %1 lassen sich nicht lesen; Start mit den Standardwerten.</translation>
    </message>
    <message>
        <source>Ignored the settings %1 in %2, which hold no usable value; using the defaults for them.</source>
        <translation>Die Einstellungen %1 in %2 haben keinen brauchbaren Wert und wurden übergangen; für sie gelten die Standardwerte.</translation>
    </message>
    <message>
        <source>Cannot save the settings in %1; the choices of this run will not be remembered.</source>
        <translation>Die Einstellungen in %1 lassen sich nicht speichern; die Auswahl dieses Laufs bleibt nicht erhalten.</translation>
    </message>
    <message>
        <source>Ignored the key binding %1 in %2: there is no such action.</source>
        <translation>Die Tastenbelegung %1 in %2 wurde übergangen: Diese Aktion gibt es nicht.</translation>
    </message>
    <message>
        <source>Ignored the key binding %1 in %2: its key cannot be read; the action keeps its keys from the start.</source>
        <translation>Die Tastenbelegung %1 in %2 wurde übergangen: Ihre Taste ist nicht lesbar; die Aktion behält ihre Standardtasten.</translation>
    </message>
    <message>
        <source>Ignored the key binding %1 in %2: it shares a key with %3; both keep their keys from the start.</source>
        <translation>Die Tastenbelegung %1 in %2 wurde übergangen: Sie teilt eine Taste mit %3; beide behalten ihre Standardtasten.</translation>
    </message>
</context>
<context>
    <name>Sound</name>
    <message>
        <source>No sound: %1.</source>
        <translation>Kein Ton: %1.</translation>
    </message>
    <message>
        <source>No sound: %1. The game runs silent.</source>
        <translation>Kein Ton: %1. Das Spiel läuft ohne Ton.</translation>
    </message>
    <message>
        <source>Audio drivers</source>
        <translation>Audiotreiber</translation>
    </message>
    <message>
        <source>Audio driver</source>
        <translation>Audiotreiber in Gebrauch</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keiner</translation>
    </message>
    <message>
        <source>Audio output</source>
        <translation>Tonausgabe</translation>
    </message>
    <message>
        <source>none: %1</source>
        <translation>keine: %1</translation>
    </message>
    <message>
        <source>Audio devices</source>
        <translation>Audiogeräte</translation>
    </message>
    <message>
        <source>the driver&apos;s default</source>
        <translation>die Vorgabe des Treibers</translation>
    </message>
    <message>
        <source>%1 Hz, stereo, 16-bit, %2 frames a buffer</source>
        <translation>%1 Hz, Stereo, 16 Bit, %2 Frames je Puffer</translation>
    </message>
</context>
<context>
    <name>StillPicture</name>
    <message>
        <source>The still picture cannot be refined on this OpenGL (framebuffer status 0x%1): it stays as it moves.</source>
        <translation>Das stehende Bild kann mit diesem OpenGL nicht verfeinert werden (Framebuffer-Status 0x%1): Es bleibt, wie es sich bewegt.</translation>
    </message>
</context>
</TS>
