// Whole periods in either order: months of 30.4375 days, years of 365.25.
function F: String;
begin
  Result := IntToStr(DaysBetween(EncodeDate(2020, 1, 31), EncodeDate(2020, 1, 1))) + '|' + IntToStr(DaysBetween(EncodeDate(2020, 1, 1), EncodeDate(2020, 1, 2) + EncodeTime(23, 0, 0, 0))) + '|' + IntToStr(WeeksBetween(EncodeDate(2020, 1, 1), EncodeDate(2020, 1, 15))) + '|' + IntToStr(MonthsBetween(EncodeDate(2020, 2, 1), EncodeDate(2020, 1, 1))) + IntToStr(MonthsBetween(EncodeDate(2020, 1, 31), EncodeDate(2020, 1, 1))) + '|' + IntToStr(YearsBetween(EncodeDate(2020, 1, 1), EncodeDate(2021, 1, 1))) + IntToStr(YearsBetween(EncodeDate(2019, 1, 1), EncodeDate(2020, 1, 1)));
end;
// expect: 30|1|2|10|10
