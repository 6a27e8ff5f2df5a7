namespace korvane_production {}
