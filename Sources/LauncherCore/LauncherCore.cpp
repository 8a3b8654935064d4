// The meeting model, link extraction and launching, the repository and the calendar-link engine
// are compiled into this library; this unit only anchors it.
