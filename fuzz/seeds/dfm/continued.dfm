object Form1: TForm1
  Picture.Data = {
    0A0B0C0D0E0F
    10111213}
  Hint = 'first part ' +
    'second'#13#10 +

    #$41' and so on'
  Items.Strings = (
    'a)'
    '(b')
  inherited Child: TChild
    Tag = 1
  end
  inline Frame: TFrame1
  end
end
