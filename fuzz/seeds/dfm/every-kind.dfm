object Form1: TForm1
  Font.Style = [fsBold, fsItalic]
  Lines.Strings = (
    'one'
    'it''s'#13#10'two'
    -70000)
  Picture.Data = {000102FF}
  Scale = 1.000000
  Ratio = 1.000000
  Price = 1.000000
  When = 1.000000
  Hint = 'wide é'
  Big = 1099511627776
  Visible = True
  PopupMenu = nil
  Columns = <
    item
      Width = 64
      Caption = 'col'
    end
    item
      Width = 1
    end>
  Long = 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'
  OnClick = Form2.Click
  object Panel1: TPanel
    object Button1: TButton
      Caption = '&OK'
    end
  end
  object Label1: TLabel
  end
end
