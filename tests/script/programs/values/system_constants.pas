// System constants are found by name in any case, in expressions and as case labels.
function F: String;
var d: String;
    v: Variant;
    c: Integer;
begin
  d := DTPDF;
  v := Null;
  c := clred;
  case c of
    clBlue: d := 'blue';
    clRed: d := d + ' red';
  end;
  Result := d + ' ' + Screen;
end;
// expect: PDF red Screen
