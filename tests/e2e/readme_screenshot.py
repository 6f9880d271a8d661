"""Takes the README's picture of the note: a few messages stored, the credit
picture gone, the pointer on the help button. Run from the build:

    NOTAVO_PROGRAM_DIR=$PWD/build/bin NOTAVO_SOURCE_DIR=$PWD python3 tests/e2e/readme_screenshot.py docs/notavo.png
"""

import sys
import time

import harness as h


def main(target):
    with h.Desktop() as desktop:
        profile = h.Profile()
        try:
            profile.write_settings({
                "Messages": {"Count": "3", "1": "Dentist on Thursday, 9:30",
                             "2": "Back up the photos & call Mum", "3": "Water the plants"},
                "State": {"MessageIndex": "2"},
            })
            note = h.Note(desktop, profile)
            try:
                note.window()
                g = note.settled_geometry()
                time.sleep(3.5)  # the credit picture covers the message for three seconds
                desktop.pointer_to(*note.to_screen(286, 63))
                time.sleep(0.5)
                shot = desktop.screenshot()
                shot.crop(g.x - 24, 0, g.w + 24, g.bottom + 24).save(target)
            finally:
                note.stop()
        finally:
            profile.remove()


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "notavo.png")
