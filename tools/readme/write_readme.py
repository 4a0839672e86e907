#!/usr/bin/env python3
"""Writes readme.htm, the game's documentation that the help screen opens, beside the program.

    write_readme.py OUTPUT

The page says how to play, lists the default controls and names where the game keeps its files.
It is plain HTML with no script and no outside resource, so that any browser shows it offline.
"""
import html
import sys

TITLE = "KZ5 - read me"

PLAYING = [
    "KZ5 is an arcade shoot-em-up: fly your ship through twelve planets of ten waves each, shoot the "
    "formations that come at you, collect the food the creatures leave behind and survive the bosses.",
    "From the main menu, Save the World opens the hub: Fly mission starts or continues the campaign, "
    "and the career pages show your medals, statistics and unlockables. The Hall of Fame lists "
    "the ten best scores; Options holds the gameplay, control, graphics and sound settings, the "
    "network wizard and this help.",
    "Escape (or Pause) stops the game and opens the pause menu; choose Resume game to go on or "
    "Quit game to return to the hub. A solo game's progress is saved at the end of each wave; a "
    "network game is not saved.",
]

# Action, as the Player Controls page names it, player 1's key, player 2's key: the defaults of a
# new configuration.
CONTROLS = [
    ("Move left", "Left arrow", "A"),
    ("Move right", "Right arrow", "D"),
    ("Move up", "Up arrow", "W"),
    ("Move down", "Down arrow", "S"),
    ("Primary fire", "Space", "Left Shift"),
    ("Satellite fire", "M", "Left Ctrl"),
    ("Missile", "Return", "Left Alt"),
]

# The defaults of a new configuration, as the Player Controls page names them.
MOUSE = [
    ("Primary fire", "Left button"),
    ("Satellite fire", "Middle button"),
    ("Missile", "Right button"),
]

FILES = [
    ("Settings, high scores, profiles, saved games and logs",
     "$XDG_DATA_HOME/Velmoran/KZ5/0.01BETA/ (by default ~/.local/share/Velmoran/KZ5/0.01BETA/)"),
    ("The game's data archives, music and this page", "the folder of the program itself"),
    ("Screenshots (F9)", "the data folder above"),
]


def page():
    out = ["<!DOCTYPE html>", '<html lang="en">', "<head>", '<meta charset="utf-8">',
           "<title>%s</title>" % html.escape(TITLE),
           "<style>body{font-family:sans-serif;max-width:48em;margin:2em auto;line-height:1.4}"
           "table{border-collapse:collapse}td,th{border:1px solid #999;padding:.2em .6em;text-align:left}"
           "</style>", "</head>", "<body>", "<h1>%s</h1>" % html.escape(TITLE), "<h2>Playing</h2>"]
    out += ["<p>%s</p>" % html.escape(p) for p in PLAYING]
    out += ["<h2>Controls</h2>", "<p>The keys can be changed under Options, Controls.</p>",
            "<table>", "<tr><th>Action</th><th>Player 1</th><th>Player 2</th></tr>"]
    out += ["<tr><td>%s</td><td>%s</td><td>%s</td></tr>" % tuple(html.escape(c) for c in row) for row in CONTROLS]
    out += ["</table>", "<p>With the mouse the ship follows the pointer:</p>", "<table>",
            "<tr><th>Action</th><th>Mouse</th></tr>"]
    out += ["<tr><td>%s</td><td>%s</td></tr>" % tuple(html.escape(c) for c in row) for row in MOUSE]
    out += ["</table>", "<h2>Where files live</h2>", "<table>", "<tr><th>What</th><th>Where</th></tr>"]
    out += ["<tr><td>%s</td><td>%s</td></tr>" % tuple(html.escape(c) for c in row) for row in FILES]
    out += ["</table>", "</body>", "</html>", ""]
    return "\n".join(out)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], "w", encoding="utf-8", newline="\n") as f:
        f.write(page())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
