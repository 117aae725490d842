function F: String;
var y, m, d, h, n, s, ms: Integer;
begin
  DecodeDate(EncodeDate(2020, 3, 4), y, m, d);
  DecodeTime(EncodeTime(13, 5, 6, 7), h, n, s, ms);
  Result := IntToStr(y) + '-' + IntToStr(m) + '-' + IntToStr(d) + ' ' + IntToStr(h) + ':' + IntToStr(n) + ':' + IntToStr(s) + '.' + IntToStr(ms) + '|' + IntToStr(DayOfWeek(EncodeDate(2024, 1, 7))) + IntToStr(DayOfWeek(EncodeDate(2024, 1, 13)));
end;
// expect: 2020-3-4 13:5:6.7|17
