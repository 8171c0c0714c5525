"""Makes the program folders the real-window tests start from, once.

Each is made by the program-folder builder with made-up outings, large
enough that long work lasts while a test stops it: "big" holds about a
million sightings, "mid" about a hundred thousand. A folder made before by
the same builder with the same options is kept.
"""

import os
import shutil
import subprocess
import sys

HOMES = {
    "big": ["--outings", "34000", "--years", "1995-2024"],
    "mid": ["--outings", "3400", "--years", "1995-2024"],
}


def main(builder, folder):
    os.makedirs(folder, exist_ok=True)
    made_by = f"{os.path.getmtime(builder)} {os.path.getsize(builder)}"
    for name, options in HOMES.items():
        home = os.path.join(folder, name)
        stamp = os.path.join(folder, name + ".made")
        wanted = made_by + " " + " ".join(options)
        if os.path.isdir(home) and os.path.exists(stamp):
            with open(stamp) as made:
                if made.read() == wanted:
                    print(f"{home}: kept")
                    continue
        shutil.rmtree(home, ignore_errors=True)
        if os.path.exists(stamp):
            os.remove(stamp)
        subprocess.run([builder] + options + [home], check=True)
        with open(stamp, "w") as made:
            made.write(wanted)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
