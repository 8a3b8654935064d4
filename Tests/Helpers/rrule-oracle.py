#!/usr/bin/python3
"""Seeded random recurrence rules with their instances as python3-dateutil computes them.

The rule series tests compare their own instances with these. Each output line is tab-separated:
zone, "date" or "time", DTSTART (YYYYMMDD or YYYYMMDDTHHMMSS, wall clock in the zone), the RRULE
text, and the instances inside the window as comma-separated seconds since the epoch.

Two differences are settled here, not skipped: the DTSTART is always the first instance and
counts for COUNT even when the rule does not give it, and a whole-day UNTIL includes its whole day.
Two habits of dateutil that depart from RFC 5545 are kept out of the rules instead (see generate):
it keeps a day only when it matches both the plain and the numbered BYDAY entries, and its first
weekly period starts at DTSTART rather than at the week's first day.
"""

import argparse
import datetime as datetime_module
import random
import sys
from datetime import datetime, timedelta

from dateutil import rrule, tz

WINDOW_FROM = datetime(2024, 1, 1, tzinfo=tz.UTC)
WINDOW_THROUGH = datetime(2025, 12, 31, 23, 59, 59, tzinfo=tz.UTC)
ZONES = ["UTC", "Europe/Berlin"]
# Away from the hours that daylight-saving changes skip or repeat.
HOURS = [0, 1, 9, 12, 18, 23]
CODES = ["MO", "TU", "WE", "TH", "FR", "SA", "SU"]
WEEKDAYS = [rrule.MO, rrule.TU, rrule.WE, rrule.TH, rrule.FR, rrule.SA, rrule.SU]
FREQUENCIES = {"DAILY": rrule.DAILY, "WEEKLY": rrule.WEEKLY, "MONTHLY": rrule.MONTHLY, "YEARLY": rrule.YEARLY}
MAX_INTERVAL = {"DAILY": 10, "WEEKLY": 4, "MONTHLY": 5, "YEARLY": 2}


def nonzero(rng, low, high):
    value = 0
    while value == 0:
        value = rng.randint(low, high)
    return value


def distinct(rng, make, most):
    values = []
    for _ in range(rng.randint(1, most)):
        value = make()
        if value not in values:
            values.append(value)
    return values


def generate(rng):
    """One rule: (zone, is_date, dtstart, text, dateutil keyword arguments, until for dateutil)."""
    frequency = rng.choice(list(FREQUENCIES))
    zone_name = rng.choice(ZONES)
    zone = tz.gettz(zone_name)
    is_date = rng.random() < 0.15
    day = datetime(2023, 1, 1) + timedelta(days=rng.randint(0, 900))
    hour, minute = (0, 0) if is_date else (rng.choice(HOURS), rng.choice([0, 30]))
    dtstart = datetime(day.year, day.month, day.day, hour, minute, tzinfo=zone)

    parts = ["FREQ=" + frequency]
    kwargs = {"freq": FREQUENCIES[frequency], "dtstart": dtstart}
    if rng.random() < 0.4:
        interval = rng.randint(2, MAX_INTERVAL[frequency])
        parts.append("INTERVAL=%d" % interval)
        kwargs["interval"] = interval

    by_month = []
    if rng.random() < (0.5 if frequency == "YEARLY" else 0.2):
        by_month = distinct(rng, lambda: rng.randint(1, 12), 3)
        parts.append("BYMONTH=" + ",".join(map(str, by_month)))
        kwargs["bymonth"] = by_month

    if frequency != "WEEKLY" and rng.random() < 0.35:
        if rng.random() < 0.7:
            make = lambda: rng.randint(1, 28)
        else:
            make = lambda: nonzero(rng, -31, 31)
        by_month_day = distinct(rng, make, 3)
        parts.append("BYMONTHDAY=" + ",".join(map(str, by_month_day)))
        kwargs["bymonthday"] = by_month_day

    if rng.random() < 0.5:
        # Ordinals only where they count: within the month, or the year without BYMONTH.
        if frequency == "MONTHLY" or (frequency == "YEARLY" and by_month):
            ordinal_range = 5
        elif frequency == "YEARLY":
            ordinal_range = 53
        else:
            ordinal_range = 0
        # dateutil keeps a day only when it matches both the plain weekdays and the numbered ones,
        # where RFC 5545 takes either: a list mixes no plain and numbered entries.
        numbered = ordinal_range and rng.random() < 0.5
        entries = []
        for _ in range(rng.randint(1, 4)):
            weekday = rng.randrange(7)
            ordinal = nonzero(rng, -ordinal_range, ordinal_range) if numbered else None
            if (weekday, ordinal) not in entries:
                entries.append((weekday, ordinal))
        parts.append("BYDAY=" + ",".join(("%+d" % o if o else "") + CODES[w] for w, o in entries))
        kwargs["byweekday"] = [WEEKDAYS[w](o) if o else WEEKDAYS[w] for w, o in entries]

    # A daily period holds one day, so only BYSETPOS=1 or -1 could select anything there.
    if frequency != "DAILY" and rng.random() < 0.25:
        by_set_pos = distinct(rng, lambda: rng.choice([1, 2, 3, -1, -2]), 2)
        parts.append("BYSETPOS=" + ",".join(map(str, by_set_pos)))
        kwargs["bysetpos"] = by_set_pos

    if frequency == "WEEKLY" and rng.random() < 0.6:
        week_start = rng.randrange(7)
        parts.append("WKST=" + CODES[week_start])
        kwargs["wkst"] = week_start

    if frequency == "WEEKLY" and "bysetpos" in kwargs:
        # dateutil's first weekly period holds only the days from DTSTART on, so BYSETPOS would pick
        # among fewer days there than in every other week (its monthly and yearly periods are
        # whole). Starting on the week's first day gives both sides the same whole week.
        back = (dtstart.weekday() - kwargs.get("wkst", 0)) % 7
        dtstart = dtstart - timedelta(days=back)
        kwargs["dtstart"] = dtstart

    count = None
    end = rng.random()
    if end < 0.35:
        count = rng.randint(1, 60)
        parts.append("COUNT=%d" % count)
    elif end < 0.7:
        last = dtstart + timedelta(days=rng.randint(-10, 900))
        kind = "date" if is_date else rng.choice(["date", "utc", "floating"])
        if kind == "date":
            parts.append("UNTIL=" + last.strftime("%Y%m%d"))
            kwargs["until"] = datetime(last.year, last.month, last.day, 23, 59, 59, tzinfo=zone)
        else:
            moment = datetime(last.year, last.month, last.day, rng.randint(0, 23), rng.choice([0, 30]), tzinfo=zone)
            if kind == "utc":
                moment = moment.astimezone(tz.UTC)
                parts.append("UNTIL=" + moment.strftime("%Y%m%dT%H%M%SZ"))
            else:
                parts.append("UNTIL=" + moment.strftime("%Y%m%dT%H%M%S"))
            kwargs["until"] = moment

    stamp = dtstart.strftime("%Y%m%d" if is_date else "%Y%m%dT%H%M%S")
    return zone_name, is_date, stamp, ";".join(parts), kwargs, count


def bound_the_search():
    """A rule that has no further instance makes dateutil search period by period up to the last
    year Python allows, which takes seconds for a weekly rule. Its search stops at this module
    constant, so lowering it, well beyond the window, keeps the oracle fast; the instances inside
    the window do not depend on it."""
    datetime_module.MAXYEAR = 2100


def instances(kwargs, count):
    dtstart = kwargs["dtstart"]
    rule = rrule.rrule(**kwargs)
    found = [dtstart] + [moment for moment in rule.between(dtstart, WINDOW_THROUGH, inc=True) if moment > dtstart]
    if count is not None:
        found = found[:count]
    return [moment for moment in found if WINDOW_FROM <= moment <= WINDOW_THROUGH]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--rules", type=int, required=True)
    arguments = parser.parse_args()
    bound_the_search()
    rng = random.Random(arguments.seed)
    for _ in range(arguments.rules):
        zone, is_date, stamp, text, kwargs, count = generate(rng)
        seconds = ",".join(str(int(moment.timestamp())) for moment in instances(kwargs, count))
        print("\t".join([zone, "date" if is_date else "time", stamp, text, seconds]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
