#!/usr/bin/env python3
"""Validates every JSON file of a content folder against the exported schema.
Usage: validate_content.py CONTENT_DIR [SCHEMA]   (SCHEMA defaults to CONTENT_DIR/schema.json)
Prints each problem as "file: /pointer: message"; exits 1 when there is any."""
import json
import pathlib
import sys

import jsonschema


def pointer(path):
    return "".join("/" + str(p).replace("~", "~0").replace("/", "~1") for p in path)


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = pathlib.Path(sys.argv[1])
    schema_file = pathlib.Path(sys.argv[2]) if len(sys.argv) == 3 else root / "schema.json"
    schema = json.loads(schema_file.read_text(encoding="utf-8"))
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    project = json.loads((root / "project.json").read_text(encoding="utf-8"))
    # Files the project names as configuration are not content files.
    skip = {schema_file.resolve(), (root / project.get("adConfig", "")).resolve()}
    problems = 0
    checked = 0
    for file in sorted(root.rglob("*.json")):
        if file.resolve() in skip or any(part.startswith(".") for part in file.relative_to(root).parts):
            continue
        checked += 1
        try:
            doc = json.loads(file.read_text(encoding="utf-8"))
        except (ValueError, UnicodeDecodeError) as e:
            print(f"{file}: /: not valid JSON: {e}")
            problems += 1
            continue
        for error in sorted(validator.iter_errors(doc), key=lambda e: list(e.absolute_path)):
            print(f"{file}: {pointer(error.absolute_path) or '/'}: {error.message}")
            problems += 1
    print(f"validate_content: {checked} files, {problems} problems", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
