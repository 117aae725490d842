// System constants are found by name in any case: in constant sections, expressions and labels.
function F: String;
const Blue = clBlue;
var d: String;
    v: Variant;
    c: Integer;
begin
  d := DTPDF;
  v := Null;
  c := clred;
  case c of
    Blue: d := 'blue';
    clRed: d := d + ' red';
  end;
  Result := d + ' ' + Screen;
end;
// expect: PDF red Screen
