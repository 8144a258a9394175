"""docs/content.schema.json and docs/content.md against the build: the schema in step with what
content-schema writes, accepting what `screens content` writes and refusing each bad-content
fixture that a schema can refuse; the examples of docs/content.md read, check and play as it says.

usage: content_schema_test.py in-step SCHEMA CONTENT_SCHEMA
       content_schema_test.py validates SCHEMA SCREENS BAD_CONTENT_DIR
       content_schema_test.py examples SCHEMA SCREENS CONTENT_MD
       content_schema_test.py man-page SCHEMA SCREENS CONTENT_MD MAN_PAGE
"""
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile

import jsonschema

# The fixtures of tests/reliability/bad_content that the schema refuses, each with the place
# (a JSON pointer) of the error the schema gives for it.
REFUSED = {
    "document_not_an_object": "",
    "nesting_65_deep": "",  # a list at the root; the depth itself is no matter for a schema
    "screens_not_an_object": "/screens",
    "start_not_a_string": "/start",
    "screen_not_a_list": "/screens/main_menu",
    "object_not_an_object": "/screens/main_menu/0",
    "name_not_a_string": "/screens/main_menu/0/name",
    "nul_byte_inside_a_name": "/screens/main_menu/0/name",
    "label_not_a_string": "/screens/main_menu/0/label",
    "label_with_a_c1_control": "/screens/main_menu/0/label",
    "components_not_a_list": "/screens/main_menu/0/components",
    "component_not_an_object": "/screens/main_menu/0/components/0",
    "class_not_a_string": "/screens/main_menu/0/components/0/class",
    "unknown_class": "/screens/main_menu/0/components/0/class",
    "class_one_edit_away": "/screens/main_menu/0/components/0/class",
    "on_long_click_not_a_list": "/screens/main_menu/0/components/0/onLongClick",
    "binding_not_a_string": "/screens/main_menu/0/components/0/onLongClick/0",
    "dont_destroy_not_a_boolean": "/screens/main_menu/0/components/0/dontDestroy",
    "on_long_click_on_a_tap_loader": "/screens/main_menu/0/components/0/onLongClick",
    "dont_destroy_on_a_plain_class": "/screens/main_menu/0/components/0/dontDestroy",
    "activate_not_a_list": "/screens/main_menu/0/activate",
    "children_not_a_list": "/screens/main_menu/0/children",
    "unknown_operation": "/screens/main_menu/0/activate/0",
    "binding_to_another_class_operation": "/screens/main_menu/0/activate/0",
    "unknown_key_in_the_document": "",
    "unknown_key_in_an_object": "/screens/main_menu/0",
    "unknown_key_in_a_component": "/screens/main_menu/0/components/0",
    "key_with_a_bidirectional_control": "/screens/main_menu/0",
    "screen_key_no_catalogue_name": "/screens",
    "screen_key_meant_as_a_new_screen": "/screens",
    "title_empty": "/screens/main_menu/title",
    "unknown_key_in_a_screen": "/screens/main_menu",
    "text_with_a_control_character": "/screens/main_menu/1/text",
    "picture_path_absolute": "/screens/main_menu/1/picture",
    "picture_path_leads_out": "/screens/main_menu/1/picture",
}

# The fixtures no schema can refuse, and why: only the reader and the binder see these.
NOT_REFUSABLE = {
    "not_json": "no JSON at all: the parser refuses it before a schema could look",
    "truncated": "no JSON at all: the parser refuses it before a schema could look",
    "invalid_utf8": "no text: the bytes are refused before they are JSON",
    "nul_after_the_document": "no JSON text: a NUL byte is refused before the document is read",
    "nul_inside_the_document": "no JSON text: a NUL byte is refused before the document is read",
    "duplicate_object_names": "names unique across a screen's whole tree of objects",
    "start_missing_from_screens": "the start screen must be a key of the same document",
    "picture_link_leads_out": "a picture's file is looked at by the loader, not by a schema",
    "picture_missing": "a picture's file is looked at by the loader, not by a schema",
    "picture_not_a_picture": "a picture's file is looked at by the loader, not by a schema",
    "picture_of_another_format": "a picture's file is looked at by the loader, not by a schema",
    "picture_too_wide": "a picture's file is looked at by the loader, not by a schema",
    "picture_cut_short": "a picture's file is looked at by the loader, not by a schema",
}


def pointer(path):
    return "".join("/" + str(part) for part in path)


def in_step(schema_file, generator):
    written = subprocess.run([generator], check=True, capture_output=True, text=True).stdout
    kept = pathlib.Path(schema_file).read_text(encoding="utf-8")
    if written != kept:
        sys.exit(f"{schema_file} is out of step with the build's screens and classes; "
                 f"write it again with: {generator} > {schema_file}")


def validates(schema_file, screens, bad_content):
    schema = json.loads(pathlib.Path(schema_file).read_text(encoding="utf-8"))
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    failures = []

    built_in = json.loads(subprocess.run([screens, "content"], check=True, capture_output=True, text=True).stdout)
    for error in validator.iter_errors(built_in):
        failures.append(f"screens content: {pointer(error.absolute_path)}: {error.message[:200]}")
    # A file may say where its schema is.
    named = dict(built_in, **{"$schema": "content.schema.json"})
    if not validator.is_valid(named):
        failures.append("a '$schema' key is refused")

    fixtures = {path.stem: path for path in pathlib.Path(bad_content).glob("*.json")}
    unlisted = sorted(set(fixtures) - set(REFUSED) - set(NOT_REFUSABLE))
    if unlisted:
        failures.append(f"fixtures in neither list of this test (say whether a schema refuses them): {unlisted}")
    missing = sorted((set(REFUSED) | set(NOT_REFUSABLE)) - set(fixtures))
    if missing:
        failures.append(f"listed fixtures that are gone: {missing}")
    for name, place in sorted(REFUSED.items()):
        if name not in fixtures:
            continue
        document = json.loads(fixtures[name].read_bytes())
        errors = list(validator.iter_errors(document))
        if not errors:
            failures.append(f"{name}: accepted, but the schema should refuse it")
            continue
        places = sorted({pointer(error.absolute_path) for error in errors})
        if place not in places:
            failures.append(f"{name}: refused at {places}, not at {place!r}")
    for name in sorted(NOT_REFUSABLE):
        if name not in fixtures:
            continue
        try:
            document = json.loads(fixtures[name].read_bytes())
        except ValueError:
            continue
        if not validator.is_valid(document):
            failures.append(f"{name}: refused, so move it to REFUSED")

    if failures:
        sys.exit("\n".join(failures))
    print(f"the schema accepts screens content and refuses {len(REFUSED)} of {len(fixtures)} bad-content fixtures")


def examples(schema_file, screens, content_md):
    """Every whole content file shown in the page is valid to the schema and to `screens check`;
    the first has no warning either, and the play and the walk shown for it print what is shown."""
    validator = jsonschema.Draft7Validator(json.loads(pathlib.Path(schema_file).read_text(encoding="utf-8")))
    page = pathlib.Path(content_md).read_text(encoding="utf-8")
    documents = [block for block in re.findall(r"```json\n(.*?)```", page, re.S) if '"screens"' in block]
    if not documents:
        sys.exit(f"{content_md} shows no content file")
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        for number, document in enumerate(documents, 1):
            for error in validator.iter_errors(json.loads(document)):
                failures.append(f"example {number}: the schema refuses it at {pointer(error.absolute_path)}: "
                                f"{error.message[:200]}")
            example = pathlib.Path(scratch, "example.json")
            example.write_text(document, encoding="utf-8")
            checked = subprocess.run([screens, "check", str(example)], capture_output=True, text=True)
            summary = checked.stdout.strip().splitlines()[-1:] or [""]
            if checked.returncode != 0 or (number == 1 and not summary[0].endswith(": 0 errors, 0 warnings")):
                failures.append(f"example {number}: screens check says:\n{checked.stdout}{checked.stderr}")
        # The play and the walk of the first example: the sh block that runs on example.json, and
        # the block after it, which shows what it prints.
        example = pathlib.Path(scratch, "example.json")
        example.write_text(documents[0], encoding="utf-8")
        environment = dict(os.environ, PATH=f"{pathlib.Path(screens).resolve().parent}:{os.environ.get('PATH', '')}")
        shown_runs = [
            ("play", "its trace", r"printf [^`]*?screens play --content example\.json -"),
            ("walk", "its table", r"screens play --cover --content example\.json"),
        ]
        for what, output, command in shown_runs:
            shown = re.search(r"```sh\n(" + command + r")\n```\s*```\n(.*?)```", page, re.S)
            if not shown:
                failures.append(f"no {what} of example.json, with {output} after it")
                continue
            run = subprocess.run(["bash", "-c", shown.group(1)], cwd=scratch, env=environment,
                                 capture_output=True, text=True)
            if run.returncode != 0 or run.stdout != shown.group(2):
                failures.append(f"the {what} of example.json prints, not what the page shows:\n{run.stdout}{run.stderr}")
    if failures:
        sys.exit("\n".join(failures))
    print(f"{len(documents)} content files of {content_md} are valid, and the play and the walk print what it shows")


def roff_text(text):
    """Roff source as it reads: its escapes undone, a leading \\& dropped."""
    text = re.sub(r"\\f[BIRP]", "", text)
    text = re.sub(r"(?m)^\\&", "", text)
    return text.replace("\\-", "-").replace("\\e", "\\")


def man_page(schema_file, screens, content_md, man_page_file):
    """screens-content(5) against docs/content.md: the same keys, each given its own entry, and an
    example that checks without a warning and plays as the page says."""
    page = pathlib.Path(man_page_file).read_text(encoding="utf-8")
    doc = pathlib.Path(content_md).read_text(encoding="utf-8")
    failures = []
    in_full = doc[doc.index("## The format in full"):doc.index("## The classes")]
    doc_keys = set(re.findall(r"(?m)^\| `([^`]+)` +\|", in_full))
    page_keys = {roff_text(key) for key in re.findall(r"(?m)^\.TP\n\.B (\S+)$", page)}
    if not doc_keys:
        failures.append(f"{content_md} has no table of keys")
    if doc_keys != page_keys:
        failures.append(f"keys of {content_md} and not of the page: {sorted(doc_keys - page_keys)}; "
                        f"of the page and not of {content_md}: {sorted(page_keys - doc_keys)}")

    example = page[page.index(".SH EXAMPLE"):]
    blocks = [roff_text(block) for block in re.findall(r"\.nf\n(.*?)\.fi\n", example, re.S)]
    if len(blocks) < 2:
        sys.exit("\n".join(failures + ["the page's EXAMPLE has no content file and no play of it"]))
    document, played = blocks[0], blocks[1]
    validator = jsonschema.Draft7Validator(json.loads(pathlib.Path(schema_file).read_text(encoding="utf-8")))
    for error in validator.iter_errors(json.loads(document)):
        failures.append(f"the schema refuses the example at {pointer(error.absolute_path)}: {error.message[:200]}")
    with tempfile.TemporaryDirectory() as scratch:
        pathlib.Path(scratch, "example.json").write_text(document, encoding="utf-8")
        checked = subprocess.run([screens, "check", "example.json"], cwd=scratch, capture_output=True, text=True)
        if checked.returncode != 0 or not checked.stdout.endswith(": 0 errors, 0 warnings\n"):
            failures.append(f"screens check says of the example:\n{checked.stdout}{checked.stderr}")
        environment = dict(os.environ, PATH=f"{pathlib.Path(screens).resolve().parent}:{os.environ.get('PATH', '')}")
        run = subprocess.run(["bash", "-c", played], cwd=scratch, env=environment, capture_output=True, text=True)
        screens_shown = [line.split()[2] for line in run.stdout.splitlines() if line.split()[1:2] == ["screen"]]
        if run.returncode != 0 or screens_shown != ["main_menu", "info", "main_menu", "ltr_02"]:
            failures.append(f"the example's play opens {screens_shown}, not info, back and ltr_02:\n"
                            f"{run.stdout}{run.stderr}")
    if failures:
        sys.exit("\n".join(failures))
    print(f"{man_page_file} has the {len(doc_keys)} keys of {content_md}, and its example checks and plays")


if __name__ == "__main__":
    mode, *arguments = sys.argv[1:]
    {"in-step": in_step, "validates": validates, "examples": examples, "man-page": man_page}[mode](*arguments)
