namespace korvane_controls {}
