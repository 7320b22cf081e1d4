"""A plain HTTP client of the back-office simulator, for tests that compare the till with it."""

import gzip
import json
import urllib.request

from till_harness import SIMULATOR_PORT

DEFAULT_BASE = f"http://127.0.0.1:{SIMULATOR_PORT}/v1"


def back_office(path, token=None, body=None, base=DEFAULT_BASE):
    """One request to the simulator at `base`; its envelope's data."""
    headers = {"Content-Type": "application/json"}
    if token:
        headers["Authorization"] = f"Bearer {token}"
    data = None if body is None else gzip.compress(json.dumps(body).encode())
    if data is not None:
        headers["Content-Encoding"] = "gzip"
    request = urllib.request.Request(f"{base}/{path}", data=data, headers=headers,
                                     method="POST" if data is not None else "GET")
    with urllib.request.urlopen(request, timeout=30) as answer:
        return json.loads(answer.read())["data"]


def whole_shift(user, password, base=DEFAULT_BASE):
    """Every ticket of the operator's day as the back office lists it, newest first."""
    token = back_office("auth/signin", body={"username": user, "password": password, "client": "Orvane"},
                        base=base)["access_token"]
    day = "startedAt=1970-01-01T00:00:00.000Z&endedAt=2999-12-31T23:59:59.999Z"
    tickets, cursor = [], ""
    while True:
        page = back_office(f"keno4min/tickets?{day}&limit=100&cursor={cursor}", token, base=base)
        tickets += page["tickets"]
        cursor = page.get("cursor") or ""
        if not cursor:
            return tickets
