#!/usr/bin/env python3
"""The page's files that come from the production's details
(assets/production.txt or a made intro's own):

  page_files.py html TEMPLATE PRODUCTION OUT [SITE_URL]
      index.html from its template: the title, the description and the
      link-preview tags (Open Graph, Twitter's card) filled in. SITE_URL,
      the page's address where it is published (http:// or https://; its
      folder ending in / or the page itself), makes the preview's picture
      and the page's address absolute, as the crawlers want them; without
      it they stay relative to the page.
  page_files.py zip PRODUCTION OUT FILE...
      the DOS download: FILE... stored in that order under their own names,
      dated as the production and marked as made on DOS, so that the same
      files give the same zip, byte for byte, whenever and wherever it is
      made.

Failures are reported as "page_files: LABEL: PATH: REASON" and exit 1."""
import html
import os
import re
import sys
import urllib.parse
import zipfile

KEYS = ("title", "group", "year", "date", "description")
CARD = "intro-card.png"  # the preview's picture, made beside the page
CARD_SIZE = (1200, 900)


def fail(label, path, reason):
    sys.stderr.write(f"page_files: {label}: {path}: {reason}\n")
    sys.exit(1)


def read_text(label, path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError as e:
        fail(label, path, e.strerror)
    except UnicodeDecodeError:
        fail(label, path, "not UTF-8 text")


def production(path):
    details = {}
    for number, line in enumerate(read_text("production", path).splitlines(), 1):
        line = line.strip()
        if line == "" or line.startswith("#"):
            continue
        key, sep, value = line.partition("=")
        key, value = key.strip(), value.strip()
        if sep == "" or key not in KEYS:
            fail("production", path, f"line {number}: not one of {', '.join(KEYS)} as key=value")
        details[key] = value
    for key in ("title", "group", "year"):
        if details.get(key, "") == "":
            fail("production", path, f"no {key}")
    if not re.fullmatch(r"19[89]\d|20\d\d", details["year"]):
        fail("production", path, f"year {details['year']} is not 1980-2099")
    date = details.get("date") or f"{details['year']}-01-01"
    match = re.fullmatch(r"(\d{4})-(\d\d)-(\d\d)", date)
    if match is None or not (1 <= int(match[2]) <= 12 and 1 <= int(match[3]) <= 31) or match[1] != details["year"]:
        fail("production", path, f"date {date} is not a YYYY-MM-DD of {details['year']}")
    details["date"] = tuple(int(part) for part in match.groups())
    if not details.get("description"):
        details["description"] = (f"{details['title']}, a {details['year']} PC intro by {details['group']}: "
                                  "its title picture and credits, played in the browser on an emulated VGA PC, "
                                  "and the original to download for DOS.")
    return details


def page(template_path, production_path, out_path, site_url):
    details = production(production_path)
    if site_url and not re.fullmatch(r"https?://[^][\s\"'<>;\\]+", site_url):
        fail("site URL", site_url, "not an http:// or https:// address")
    title = details["title"]
    byline = f"{details['group']}, {details['year']}"
    picture_alt = f"The title picture of {title}"
    tags = [
        ("name", "description", details["description"]),
        ("property", "og:type", "website"),
        ("property", "og:title", title),
        ("property", "og:description", details["description"]),
        ("property", "og:image", urllib.parse.urljoin(site_url, CARD)),
        ("property", "og:image:type", "image/png"),
        ("property", "og:image:width", str(CARD_SIZE[0])),
        ("property", "og:image:height", str(CARD_SIZE[1])),
        ("property", "og:image:alt", picture_alt),
        ("name", "twitter:card", "summary_large_image"),
        ("name", "twitter:title", title),
        ("name", "twitter:description", details["description"]),
        ("name", "twitter:image", urllib.parse.urljoin(site_url, CARD)),
        ("name", "twitter:image:alt", picture_alt),
    ]
    if site_url:
        tags.insert(3, ("property", "og:url", site_url))
    meta = "\n".join(f'<meta {kind}="{name}" content="{html.escape(value)}">' for kind, name, value in tags)
    fields = {
        "meta": meta,
        "page-title": html.escape(f"{title} by {details['group']} ({details['year']})"),
        "title": html.escape(title),
        "byline": html.escape(byline),
        "description": html.escape(details["description"]),
    }
    text = read_text("template", template_path)
    filled = re.sub(r"@@([a-z-]+)@@", lambda m: fields[m[1]] if m[1] in fields else m[0], text)
    left = re.search(r"@@[a-z-]+@@", filled)
    if left:
        fail("template", template_path, f"{left[0]} is not a field")
    write(out_path, filled.encode("utf-8"))


def write(out_path, data):
    # Written beside and moved over, so that a failed build leaves no half file.
    partial = out_path + ".partial"
    try:
        with open(partial, "wb") as f:
            f.write(data)
        os.replace(partial, out_path)
    except OSError as e:
        fail("output", out_path, e.strerror)


def dos_zip(production_path, out_path, files):
    year, month, day = production(production_path)["date"]
    partial = out_path + ".partial"
    try:
        with zipfile.ZipFile(partial, "w") as archive:
            for path in files:
                try:
                    with open(path, "rb") as f:
                        data = f.read()
                except OSError as e:
                    fail("input", path, e.strerror)
                entry = zipfile.ZipInfo(os.path.basename(path), (year, month, day, 12, 0, 0))
                entry.compress_type = zipfile.ZIP_DEFLATED
                entry.create_system = 0      # MS-DOS: the attributes below are DOS's
                entry.external_attr = 0x20   # the archive bit, as DOS leaves a new file
                archive.writestr(entry, data, compresslevel=9)
        os.replace(partial, out_path)
    except OSError as e:
        fail("output", out_path, e.strerror)


def main(argv):
    if len(argv) in (4, 5) and argv[0] == "html":
        page(argv[1], argv[2], argv[3], argv[4] if len(argv) == 5 else "")
    elif len(argv) >= 4 and argv[0] == "zip":
        dos_zip(argv[1], argv[2], argv[3:])
    else:
        sys.stderr.write(__doc__)
        sys.exit(2)


if __name__ == "__main__":
    main(sys.argv[1:])
