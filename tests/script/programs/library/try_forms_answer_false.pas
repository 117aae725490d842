function F: Boolean;
var i: Integer;
    k: Int64;
    x: Extended;
    c: Currency;
    d: Date;
    dt, t: DateTime;
begin
  Result := TryStrToInt('x', i) or TryStrToInt64('x', k) or TryStrToFloat('x', x) or TryStrToCurr('x', c) or TryStrToDate('x', d) or TryStrToDateTime('x', dt) or TryStrToTime('x', t);
end;
// expect: False
