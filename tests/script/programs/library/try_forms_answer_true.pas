function F: Boolean;
var i: Integer;
    k: Int64;
    x: Extended;
    c: Currency;
    d: Date;
    dt, t: DateTime;
begin
  Result := TryStrToInt('12', i) and TryStrToInt64('9000000000', k) and TryStrToFloat('1.25', x) and TryStrToCurr('3.5', c) and TryStrToDate('1/2/2000', d) and TryStrToDateTime('1/2/2000 10:00', dt) and TryStrToTime('10:30', t);
end;
// expect: True
