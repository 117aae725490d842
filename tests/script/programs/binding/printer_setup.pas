function SetupText: String;
var
  S: TkwPrinterSetup;
begin
  S := TkwPrinterSetup.Create;
  S.Units := utMillimeters;
  S.PaperWidth := 100;
  S.PaperHeight := 150;
  S.Copies := 2;
  S.Bin := 7;
  Result := FloatToStr(S.PaperWidth) + 'x' + FloatToStr(S.PaperHeight) + ' ' + S.PaperName + ' ' +
    IntToStr(S.Copies) + ' ' + IntToStr(S.Bin) + ' ' + S.ClassName;
  S.Free;
end;
// expect: 100x150 Custom 2 -1 TkwPrinterSetup
