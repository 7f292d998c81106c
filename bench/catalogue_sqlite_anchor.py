#!/usr/bin/env python3
"""The catalogue build's anchor: Python's sqlite3 inserting the rows of a built catalogue DB (indexTable and
categoryTable, read into memory first) into a new UTF-16 file in one transaction.
The rows go in in the catalogue's order (by work), as a CSV gives them; --key-order inserts them by id.
usage: catalogue_sqlite_anchor.py DB [OUT_FOLDER] [--key-order]
prints rows=, ms_insert= (insert and commit), rows_per_s="""
import os
import sqlite3
import sys
import tempfile
import time


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    order = "id" if "--key-order" in sys.argv else "productId, id"
    source = sqlite3.connect(args[0])
    schema = [sql for (sql,) in source.execute(
        "SELECT sql FROM sqlite_master WHERE type = 'table' AND name IN ('indexTable', 'categoryTable')")]
    index_rows = source.execute("SELECT * FROM indexTable ORDER BY " + order).fetchall()
    category_rows = source.execute("SELECT * FROM categoryTable ORDER BY " +
                                   ("catId" if order == "id" else "productId, catId")).fetchall()
    source.close()
    folder = args[1] if len(args) > 1 else tempfile.mkdtemp(prefix="catalogue-anchor-")
    path = os.path.join(folder, "anchor.db")
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path, isolation_level=None)
    db.execute("PRAGMA encoding='UTF-16le'")
    for sql in schema:
        db.execute(sql)
    start = time.perf_counter()
    db.execute("BEGIN")
    db.executemany("INSERT INTO indexTable VALUES (%s)" % ",".join("?" * len(index_rows[0])), index_rows)
    db.executemany("INSERT INTO categoryTable VALUES (?,?,?,?,?,?)", category_rows)
    db.execute("COMMIT")
    ms = (time.perf_counter() - start) * 1000
    db.close()
    print("rows=%d categories=%d ms_insert=%.1f rows_per_s=%.0f" %
          (len(index_rows), len(category_rows), ms, len(index_rows) / (ms / 1000)))


if __name__ == "__main__":
    main()
