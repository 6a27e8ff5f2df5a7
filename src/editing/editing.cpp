namespace korvane_editing {}
