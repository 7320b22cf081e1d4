#!/usr/bin/env python3
"""Writes the licences of the npm packages whose code or fonts the front end's build
embeds in the till: the runtime's dependencies with theirs, the Svelte runtime and
SvelteKit's client, and the font packages, each with its licence files or, without
any, the licence its package names.

    front-end-licences.py UI_FOLDER OUTPUT
"""

import json
import os
import sys

# Embedded beside the runtime dependencies: the framework's client code and the faces.
EMBEDDED = ["svelte", "@sveltejs/kit", "inter-font", "@fontsource-variable/outfit",
            "@expo-google-fonts/roboto-condensed"]
LICENCE_PREFIXES = ("licen", "copying", "ofl", "notice")


def package_folder(ui, name):
    return os.path.join(ui, "node_modules", *name.split("/"))


def main(ui, output):
    with open(os.path.join(ui, "package.json")) as f:
        wanted = list(json.load(f).get("dependencies", {})) + EMBEDDED
    seen = {}
    while wanted:
        name = wanted.pop()
        if name in seen:
            continue
        folder = package_folder(ui, name)
        manifest_file = os.path.join(folder, "package.json")
        if not os.path.exists(manifest_file):
            sys.exit(f"front-end-licences: {name} is not installed in {ui}/node_modules")
        with open(manifest_file) as f:
            manifest = json.load(f)
        seen[name] = (folder, manifest)
        wanted.extend(manifest.get("dependencies", {}))
    with open(output, "w") as out:
        out.write("Licences of the front end's packages embedded in the till\n")
        out.write("=========================================================\n")
        for name in sorted(seen):
            folder, manifest = seen[name]
            out.write(f"\n\n{name} {manifest.get('version', '')}\n{'-' * 72}\n")
            licence = manifest.get("license")
            if isinstance(licence, dict):
                licence = licence.get("type")
            out.write(f"License: {licence or 'not stated'}\n")
            files = sorted(entry for entry in os.listdir(folder)
                           if entry.lower().startswith(LICENCE_PREFIXES) and os.path.isfile(os.path.join(folder, entry)))
            for entry in files:
                with open(os.path.join(folder, entry), errors="replace") as f:
                    out.write(f"\n{entry}:\n\n{f.read().rstrip()}\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
