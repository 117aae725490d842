function F: String;
begin
  Result := FormatFloat('#,##0.00', 1234.5) + '|' + FormatCurr('#,##0.00', 1234.5) + '|' + FormatDateTime('yyyy-mm-dd hh:nn', EncodeDate(2020, 3, 4) + EncodeTime(5, 6, 0, 0)) + '|' + FormatMaskText('!(999)000-0000;0;_', '5551234567') + '|' + FormatString('!(999)000-0000;0;_', '5551234567');
end;
// expect: 1,234.50|1,234.50|2020-03-04 05:06|(555)123-4567|(555)123-4567
