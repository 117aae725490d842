function F: String;
var i: Integer;
    k: Int64;
    x: Extended;
    c: Currency;
    d: Date;
    dt, t: DateTime;
    b: Boolean;
begin
  b := TryStrToInt('12', i);
  b := TryStrToInt64('9000000000', k);
  b := TryStrToFloat('1.25', x);
  b := TryStrToCurr('3.5', c);
  b := TryStrToDate('1/2/2000', d);
  b := TryStrToDateTime('1/2/2000 10:00', dt);
  b := TryStrToTime('10:30', t);
  Result := IntToStr(i) + '|' + Int64ToStr(k) + '|' + FloatToStr(x) + '|' + CurrToStr(c) + '|' + DateToStr(d) + '|' + DateTimeToStr(dt) + '|' + TimeToStr(t);
end;
// expect: 12|9000000000|1.25|3.5|1/2/2000|1/2/2000 10:00:00 AM|10:30:00 AM
