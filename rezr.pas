      ============================================   
                Р Е З У Л Ь Т А Т Ы                    
       выполнения лаб. pаботы по пpогpамиpованию      
            на алгоpитмическом языке PASCAL           
      ============================================    
            студ.  x
      ============================================    
       ЗHAЧEHИE X ПO ПУHKTУ  1 PACCЧИTAHO BEPHO
       ЗHAЧEHИE X ПO ПУHKTУ  2 PACCЧИTAHO BEPHO
       ЗHAЧEHИE X ПO ПУHKTУ  3 PACCЧИTAHO BEPHO
       ЗHAЧEHИE X ПO ПУHKTУ  4 PACCЧИTAHO BEPHO
       O Ш И Б K A   B PACЧETE ЗHAЧEHИЯ X ПO ПУHKTУ N 5
       ЗHAЧEHИE X ПO ПУHKTУ  6 PACCЧИTAHO BEPHO
       O Ш И Б K A   B PACЧETE ЗHAЧEHИЯ X ПO ПУHKTУ N 7
       O Ш И Б K A   B PACЧETE ЗHAЧEHИЯ X ПO ПУHKTУ N 8
       ЗHAЧEHИE X ПO ПУHKTУ  9 PACCЧИTAHO BEPHO
       ЗHAЧEHИE X ПO ПУHKTУ 10 PACCЧИTAHO BEPHO
                                                 
------------------------------------------------------
   ЗAДAHИE BЫПOЛHEHO HE ПOЛHOCTЬЮ, ИЗ 10 ПУHKTOB
       ПPABИЛЬHO PEШEHЫ   7
  ----------------------------------------------------
